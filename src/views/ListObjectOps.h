#pragma once
// The note list's clipboard operation that needs no widget: filling the note clipboard
// from a selection. New items and renames are NewObjectFiling's.

#include <vector>

namespace tessely {

class CNoteItem;
class NoteClipboard;

class ListObjectOps {
public:
    // Puts objects on the clipboard, as one object when oneRow; false (clipboard
    // untouched) when there is nothing to put.
    static bool Copy(NoteClipboard& clipboard, const std::vector<CNoteItem*>& objects, bool oneRow,
                     bool cut);
};

}  // namespace tessely
