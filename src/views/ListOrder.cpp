#include "views/ListOrder.h"

#include "model/CNote.h"
#include "model/CNoteCata.h"

namespace tessely {

bool ListOrder::After(const CNoteItem* a, const CNoteItem* b, int sortType) {
    if (!a || !b) return false;
    if (sortType == kByPosition) return a->m_position > b->m_position;
    const bool aNote = a->GetKind() == CNoteItem::kNote;
    const bool bNote = b->GetKind() == CNoteItem::kNote;
    const bool notesFirst = sortType == kNameDescending || sortType == kStateDescending;
    if (aNote != bNote) return notesFirst ? !aNote : aNote;
    if (aNote) {
        const auto& p = static_cast<const CNote&>(*a);
        const auto& q = static_cast<const CNote&>(*b);
        switch (sortType) {
            case kNameAscending: return p.Title() > q.Title();
            case kNameDescending: return p.Title() < q.Title();
            case kStateAscending:
                if (p.GetImportState() != q.GetImportState())
                    return p.GetImportState() > q.GetImportState();
                return p.Title() > q.Title();
            case kStateDescending:
                if (p.GetImportState() != q.GetImportState())
                    return p.GetImportState() < q.GetImportState();
                return p.Title() < q.Title();
            default: return false;
        }
    }
    const auto& p = static_cast<const CNoteCata&>(*a);
    const auto& q = static_cast<const CNoteCata&>(*b);
    return sortType == kNameDescending ? p.Name() < q.Name() : p.Name() > q.Name();
}

}  // namespace tessely
