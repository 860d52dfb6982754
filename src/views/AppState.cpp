/*
 * Each accessor returns a function-local static, made on its first call and shared by every caller
 * for the rest of the process.
 */
#include "views/AppState.h"

#include "content/WorkingArea.h"
#include "model/CAppOption.h"
#include "platform/ResourcePaths.h"
#include "views/NoteClipboard.h"

namespace tessely {

NoteClipboard& AppClipboard() {
    static NoteClipboard clipboard;
    return clipboard;
}

CAppOption& AppOptions() {
    static CAppOption options;
    return options;
}

DragSet& AppDragSet() {
    static DragSet drag;
    return drag;
}

}  // namespace tessely

namespace tessely {

WorkingArea& AppWorkingArea() {
    // The path is fixed at the first call.
    static WorkingArea area(ResourcePaths::CacheFolder() + "/tempfile");
    return area;
}

}  // namespace tessely
