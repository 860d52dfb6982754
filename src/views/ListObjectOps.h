#pragma once
// The parts of the note list's object operations that need no widget: filing a new
// note or category under a typed name, renaming, and filling the note clipboard from a
// selection.

#include <string>
#include <vector>

namespace tessely {

class CNoteCata;
class CNoteItem;
class CTesselyDoc;
class NoteClipboard;

class ListObjectOps {
public:
    // Whether a new category (or note) may take name in parent: not empty, not in use.
    static bool NameFree(const CNoteCata& parent, const std::string& name, bool category);
    // Makes the category or note at the end of parent; a note is an HTML page of doc.
    // Null when it cannot be made.
    static CNoteItem* FileNew(CNoteCata& parent, const std::string& name, bool category,
                              CTesselyDoc& doc);
    // False when refused (the name is in use) or object is neither kind.
    static bool Rename(CNoteItem& object, const std::string& name);
    // A category's name or a note's title.
    static std::string Label(const CNoteItem& object);
    // Puts objects on the clipboard, as one object when oneRow; false (clipboard
    // untouched) when there is nothing to put.
    static bool Copy(NoteClipboard& clipboard, const std::vector<CNoteItem*>& objects, bool oneRow,
                     bool cut);
};

}  // namespace tessely
