/*
 * Checks that a planned move of notebook objects keeps the category tree valid. TooDeep combines
 * the destination's depth with each moved category's height to test the depth limit.
 * IntoOwnSubtree rejects moving objects onto themselves or into their own descendants.
 */
#include "views/MoveChecks.h"

#include <algorithm>

#include "views/TreeObjects.h"

namespace tessely {

int MoveChecks::DepthOf(const CNoteCata& category) {
    int depth = 0;
    // Counts ancestors, so a category without a parent has depth 0.
    for (const CNoteCata* p = category.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

int MoveChecks::HeightOf(const CNoteCata& category) {
    // Recursive: a category with no children has height 0, and one whose only child has none has
    // height 1.
    int height = 0;
    for (const auto& [name, child] : category.Children()) {
        height = std::max(height, 1 + HeightOf(*child));
    }
    return height;
}

bool MoveChecks::TooDeep(const std::vector<CNoteItem*>& objects, const CNoteCata& destination) {
    // Example: a destination at depth 2 gives a base of 3, so a moved category of height 1 reaches
    // 4. Notes never count toward the limit.
    const int base = DepthOf(destination) + 1;
    return std::any_of(objects.begin(), objects.end(), [base](CNoteItem* object) {
        const CNoteCata* category = AsCategory(object);
        return category && base + HeightOf(*category) > kMaxCategoryDepth;
    });
}

bool MoveChecks::IntoOwnSubtree(const std::vector<CNoteItem*>& objects, const CNoteItem* target) {
    return std::any_of(objects.begin(), objects.end(), [target](CNoteItem* object) {
        const CNoteCata* category = AsCategory(object);
        // True when the target is itself among the moved objects or lies inside a moved category;
        // a null target matches only a null object.
        return object == target || (category && target && target->IsDescendantOf(category));
    });
}

}  // namespace tessely
