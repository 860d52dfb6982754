#include "views/ListOrder.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/KeywordMatch.h"

namespace tessely {

namespace {

// Names go alphabetically whatever their case ("apple" before "Banana"); names that differ
// only in case keep one fixed order.
bool NameBefore(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    const bool ascii = std::all_of(a.begin(), a.end(), [](unsigned char c) { return c < 0x80; }) &&
                       std::all_of(b.begin(), b.end(), [](unsigned char c) { return c < 0x80; });
    if (ascii) {
        const auto folded = std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
        if (folded) return true;
        const bool reverse = std::lexicographical_compare(
            b.begin(), b.end(), a.begin(), a.end(),
            [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
        return !reverse && a < b;
    }
    const std::string fa = FoldCase(a), fb = FoldCase(b);
    return fa != fb ? fa < fb : a < b;
}

}  // namespace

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
            case kNameAscending: return NameBefore(q.Title(), p.Title());
            case kNameDescending: return NameBefore(p.Title(), q.Title());
            case kStateAscending:
                if (p.GetImportState() != q.GetImportState())
                    return p.GetImportState() > q.GetImportState();
                return NameBefore(q.Title(), p.Title());
            case kStateDescending:
                if (p.GetImportState() != q.GetImportState())
                    return p.GetImportState() < q.GetImportState();
                return NameBefore(p.Title(), q.Title());
            default: return false;
        }
    }
    const auto& p = static_cast<const CNoteCata&>(*a);
    const auto& q = static_cast<const CNoteCata&>(*b);
    return sortType == kNameDescending ? NameBefore(p.Name(), q.Name())
                                       : NameBefore(q.Name(), p.Name());
}

}  // namespace tessely
