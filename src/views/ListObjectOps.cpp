/*
 * Fills the note clipboard from selected objects, sorting them into categories and notes.
 */
#include "views/ListObjectOps.h"

#include "model/CTesselyDoc.h"
#include "views/NoteClipboard.h"

namespace tessely {

bool ListObjectOps::Copy(NoteClipboard& clipboard, const std::vector<CNoteItem*>& objects,
                         bool oneRow, bool cut) {
    std::vector<CNoteCata*> categories;
    std::vector<CNote*> notes;
    // Null objects and objects of other kinds are skipped.
    for (CNoteItem* object : objects) {
        if (!object) continue;
        if (object->GetKind() == CNoteItem::kCategory)
            categories.push_back(static_cast<CNoteCata*>(object));
        if (object->GetKind() == CNoteItem::kNote) notes.push_back(static_cast<CNote*>(object));
    }
    if (categories.empty() && notes.empty()) return false;
    // The clipboard is cleared only once there is something to put, so an empty selection keeps
    // the old contents.
    clipboard.Clear();
    // With oneRow, a category wins over notes: the first category goes on the clipboard if there
    // is one, otherwise the first note.
    if (oneRow) {
        if (categories.empty()) {
            clipboard.SetNote(notes.front(), cut);
        } else {
            clipboard.SetCategory(categories.front(), cut);
        }
    } else {
        clipboard.SetLists(std::move(categories), std::move(notes), cut);
    }
    return true;
}

}  // namespace tessely
