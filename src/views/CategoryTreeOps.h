#pragma once
// What the note list asks of the category tree of its window, so that the two stay in
// step. The tree implements it; list tests may fake it.

#include <vector>

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;

class CategoryTreeOps {
public:
    virtual ~CategoryTreeOps() = default;

    // A category or note filed by the list: the tree inserts its item (a category with
    // everything below it), renumbers the parent and marks the notebook modified.
    virtual void InsertCategoryItem(CNoteCata* category) = 0;
    virtual void InsertNoteItem(CNote* note) = 0;
    // Relabels every item of an object whose name or title changed.
    virtual void RelabelItems(CNoteItem* object) = 0;
    // Deletes a note with everything the window and tree keep of it (items, note-ID map,
    // history, search results, import list, clipboard). confirm asks first. False when
    // refused or failed; the note is then unchanged.
    virtual bool DeleteNote(CNote* note, bool confirm) = 0;
    // The same for a category and everything below it.
    virtual bool DeleteCategory(CNoteCata* category, bool confirm) = 0;
    // Deletes every note of the import list in a state (no question).
    virtual void DeleteByImportState(int state) = 0;

    // Selects the object's item; notify makes the window show it as for a click.
    virtual void SelectObject(CNoteItem* object, bool notify) = 0;
    // Selects the item of object among the children of the selected item (a note inside a
    // date or import group stays there), else its item in the hierarchy; the window shows it.
    virtual void SelectChildObject(CNoteItem* object) { SelectObject(object, true); }
    // Selects a fixed group (a date or import group) by its code; the window shows it.
    virtual void SelectGroup(int groupCode) = 0;

    // Moves the objects of the current drag (see DragSet) into category, as a drop on
    // the category. Refusals are shown. True when anything moved.
    virtual bool DropDraggedInto(CNoteCata* category) = 0;
};

}  // namespace tessely
