#pragma once
// Moving notes and categories between categories of one notebook, shared by the
// paste of a cut and by drag and drop. Plain C++: the tree widget follows through hooks.

#include <functional>
#include <vector>

#include "model/MessageSink.h"

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;

namespace msg {
// A category cannot go into itself or anywhere below itself.
constexpr int kIntoOwnSubtree = 33064;
}  // namespace msg

// What the category tree does when an object has been filed in a new place. A hook may
// throw; the step that called it is then undone in the notebook and the failure shown.
struct TreeInsertHooks {
    std::function<void(CNote&)> insertNote;
    // The category with everything below it.
    std::function<void(CNoteCata&)> insertCategory;
};

// The category's sub-categories and notes in tree order: by position, sub-categories
// before notes where positions tie.
std::vector<CNoteItem*> SiblingOrder(const CNoteCata& category);
// Gives the category's children the positions 0, 1, 2 ... in tree order.
void RenumberPositions(CNoteCata& category);
// Puts a filed object after all its siblings.
void PlaceLast(CNoteItem& item);

// Moves a note or category from its parent into destination under a unique name and
// tells the tree. Either the object ends filed in destination and the tree knows, or it
// is back where it was under its old name: an exception from the hook undoes the move
// and is passed on. False, with nothing changed, when the object has no parent or a
// category would go into its own subtree. An object already in destination stays.
bool MoveItem(CNoteItem& item, CNoteCata& destination, const TreeInsertHooks& hooks);

// A drop: moves objects into destination, first in reverse order when insertAfter is
// null, else right after insertAfter (a child of destination) in their given order.
// Refused with 33076 under write protection and with 33064 when destination or the
// anchor is one of the categories moved or lies inside one; nothing changes then.
// Objects that cannot be moved are skipped and stay where they were. Renumbers the
// categories involved and marks the notebook modified. Returns how many objects moved.
int MoveObjects(const std::vector<CNoteItem*>& objects, CNoteCata& destination,
                CNoteItem* insertAfter, const TreeInsertHooks& hooks = {});

}  // namespace tessely
