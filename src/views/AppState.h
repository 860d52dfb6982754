#pragma once
// Application-wide state of the organisation views, shared by every notebook window.

#include <vector>

namespace tessely {

class CNoteCata;
class CNoteItem;
class NoteClipboard;

// One drag of notes and categories, from the tree or from the note list.
struct DragSet {
    bool dragging = false;
    CNoteCata* sourceParent = nullptr;
    std::vector<CNoteItem*> objects;
    bool startedInList = false;

    void Reset() { *this = DragSet{}; }
};

NoteClipboard& AppClipboard();
DragSet& AppDragSet();

}  // namespace tessely
