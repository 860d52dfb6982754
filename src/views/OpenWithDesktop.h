#pragma once
// Opening a note with the program the desktop associates with its file, from the tree, the
// note list or the search results alike.

#include "views/NotebookWindowOps.h"

namespace tessely {

// The program that has the note's file open keeps it; the window lets go of the note, so
// that the two never edit it at once.
inline void OpenWithDesktop(NotebookWindowOps& window, CNote* note) {
    window.OpenExternal(note);
    window.ShowNote(nullptr, false, NotebookWindowOps::kModeConfigured, false);
}

}  // namespace tessely
