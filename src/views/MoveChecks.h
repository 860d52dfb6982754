#pragma once
// What a move, drop or paste of categories and notes must not do: nest categories deeper
// than a notebook file may hold, or file a category inside itself.

#include <vector>

#include "model/CategoryPath.h"

namespace tessely {

class CNoteCata;
class CNoteItem;

class MoveChecks {
public:
    // The notebook reader refuses categories nested deeper than this.
    static constexpr int kMaxCategoryDepth = tessely::kMaxCategoryDepth;

    // Levels of categories above category (0 for the root).
    static int DepthOf(const CNoteCata& category);
    // Levels of categories below category (0 without sub-categories).
    static int HeightOf(const CNoteCata& category);
    // Whether a new category may go into category without nesting too deep.
    static bool MayHoldNewCategory(const CNoteCata& category) {
        return DepthOf(category) + 1 <= kMaxCategoryDepth;
    }
    // Whether filing these objects in destination would nest categories too deep.
    static bool TooDeep(const std::vector<CNoteItem*>& objects, const CNoteCata& destination);
    // Whether one of the objects is target itself, or a category holding target.
    static bool IntoOwnSubtree(const std::vector<CNoteItem*>& objects, const CNoteItem* target);
};

}  // namespace tessely
