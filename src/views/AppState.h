#pragma once
// Application-wide state of the organisation views, shared by every notebook window.

#include <vector>

namespace tessely {

class CAppOption;
class CNoteCata;
class CNoteItem;
class NoteClipboard;
class WorkingArea;

// One drag of notes and categories, from the tree or from the note list.
struct DragSet {
    bool dragging = false;
    CNoteCata* sourceParent = nullptr;
    std::vector<CNoteItem*> objects;
    bool startedInList = false;

    void Reset() { *this = DragSet{}; }
};

NoteClipboard& AppClipboard();
// The options record of the process, loaded at start-up.
CAppOption& AppOptions();
DragSet& AppDragSet();
// The working root under the cache folder, where notes are written for display.
WorkingArea& AppWorkingArea();

}  // namespace tessely
