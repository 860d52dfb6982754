#pragma once
// One drag of notes and categories, from the tree or from the note list. One drag runs at a
// time in the whole application, so the application owns one and every window shares it:
// a drag may end in another notebook's window.

#include <vector>

namespace tessely {

class CNoteCata;
class CNoteItem;

struct DragSet {
    // The drag payload's type; what is dragged travels in the DragSet itself.
    static constexpr const char* kMimeType = "application/x-tessely-objects";

    bool dragging = false;
    CNoteCata* sourceParent = nullptr;
    std::vector<CNoteItem*> objects;
    bool startedInList = false;

    void Reset() { *this = DragSet{}; }
};

}  // namespace tessely
