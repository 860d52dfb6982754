/*
 * Defines the row order of the note list. After compares two objects under a sort type, putting
 * categories and notes apart and then comparing by title, import state or name. NameBefore
 * supplies the case-insensitive name order.
 */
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
    // Names with any byte at or above 0x80 are compared through FoldCase copies. Names that fold
    // equal are ordered by their raw bytes, so the order stays total.
    const auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x80; });
    };
    if (!ascii(a) || !ascii(b)) {
        const std::string fa = FoldCase(a), fb = FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    }
    // ASCII names, the usual case, compare without a folded copy.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    // Compares ASCII lower-cased, byte by byte.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int x = lower(static_cast<unsigned char>(a[i]));
        const int y = lower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    // When one name is a prefix of the other, the shorter comes first, as "note" before "Notes".
    // Names equal but for case fall to the raw comparison, which puts "Apple" before "apple".
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

bool ListOrder::After(const CNoteItem* a, const CNoteItem* b, int sortType) {
    // A null object is never after anything, so the merge sort leaves group rows where they are
    // relative to their neighbours.
    if (!a || !b) return false;
    if (sortType == kByPosition) return a->m_position > b->m_position;
    const bool aNote = a->GetKind() == CNoteItem::kNote;
    const bool bNote = b->GetKind() == CNoteItem::kNote;
    const bool notesFirst = sortType == kNameDescending || sortType == kStateDescending;
    // With mixed kinds, a note is after a category under the ascending types; under the descending
    // types a category is after a note.
    if (aNote != bNote) return notesFirst ? !aNote : aNote;
    if (aNote) {
        const auto& p = static_cast<const CNote&>(*a);
        const auto& q = static_cast<const CNote&>(*b);
        switch (sortType) {
            case kNameAscending: return NameBefore(q.Title(), p.Title());
            case kNameDescending: return NameBefore(p.Title(), q.Title());
            // Under state ascending, a higher import state comes after a lower one, and equal
            // states fall back to title ascending. State descending reverses both comparisons.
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
    // Categories have no import state, so every type except kNameDescending orders them by name
    // ascending.
    const auto& p = static_cast<const CNoteCata&>(*a);
    const auto& q = static_cast<const CNoteCata&>(*b);
    return sortType == kNameDescending ? NameBefore(p.Name(), q.Name())
                                       : NameBefore(q.Name(), p.Name());
}

}  // namespace tessely
