#include "views/AppState.h"

#include "views/NoteClipboard.h"

namespace tessely {

NoteClipboard& AppClipboard() {
    static NoteClipboard clipboard;
    return clipboard;
}

DragSet& AppDragSet() {
    static DragSet drag;
    return drag;
}

}  // namespace tessely
