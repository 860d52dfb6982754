#pragma once
// Application-wide state of the organisation views, shared by every notebook window.

#include "views/DragSet.h"

namespace tessely {

class CAppOption;
class CNoteCata;
class CNoteItem;
class NoteClipboard;
class WorkingArea;

NoteClipboard& AppClipboard();
// The options record of the process, loaded at start-up.
CAppOption& AppOptions();
DragSet& AppDragSet();
// The working root under the cache folder, where notes are written for display.
WorkingArea& AppWorkingArea();

}  // namespace tessely
