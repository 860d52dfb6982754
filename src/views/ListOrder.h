#pragma once
// The order of the note list's rows under its sort types. Plain C++ so that every
// order can be checked without a widget.

#include <algorithm>

namespace tessely {

class CNoteItem;

class ListOrder {
public:
    enum SortType : int {
        kByPosition = 0,
        kNameAscending = 1,
        kNameDescending = 2,
        kStateAscending = 3,
        kStateDescending = 4
    };

    // True when a belongs after b under sortType. Categories come before notes, except
    // under the descending types; notes go by title or by import state then title,
    // categories by name. Positions decide alone under kByPosition. False when either
    // is null, so rows without an object (group rows) keep their order.
    static bool After(const CNoteItem* a, const CNoteItem* b, int sortType);

    // A stable merge sort of rows (a QList or std::vector of anything objectOf maps to
    // a CNoteItem pointer) that moves a row only when After says it belongs behind the
    // other.
    template <class Rows, class ObjectOf>
    static void Sort(Rows& rows, int sortType, ObjectOf objectOf) {
        MergeSort(rows, [&](const auto& a, const auto& b) {
            return After(objectOf(a), objectOf(b), sortType);
        });
    }

private:
    template <class Rows, class AfterFn>
    static void MergeSort(Rows& rows, AfterFn after) {
        using Size = decltype(rows.size());
        const Size n = rows.size();
        Rows buffer(n);
        for (Size width = 1; width < n; width *= 2) {
            for (Size lo = 0; lo < n; lo += 2 * width) {
                const Size mid = std::min<Size>(lo + width, n);
                const Size hi = std::min<Size>(lo + 2 * width, n);
                Size i = lo, j = mid, k = lo;
                while (i < mid && j < hi)
                    buffer[k++] = after(rows[i], rows[j]) ? rows[j++] : rows[i++];
                while (i < mid) buffer[k++] = rows[i++];
                while (j < hi) buffer[k++] = rows[j++];
            }
            rows.swap(buffer);
        }
    }
};

}  // namespace tessely
