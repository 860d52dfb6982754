#pragma once
// What the document needs of the windows that show it. The views implement these;
// tests fake them. Each pointer the document holds may be null (no such view yet).

#include <string>

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;
class CTesselyDoc;

class TreeViewLink {
public:
    virtual ~TreeViewLink() = default;
    // Drops the note's items from the date and import groups, and its place in the
    // category hierarchy too when withHierarchyItem is set.
    virtual void DropNoteItems(CNote* note, bool withHierarchyItem) = 0;
    virtual void RemoveCategoryItems(CNoteCata* category) = 0;
    // The category new notes go to: the selected one, or the root.
    virtual CNoteCata* CurrentTargetCategory() = 0;
};

class ListViewLink {
public:
    virtual ~ListViewLink() = default;
    virtual void RemoveRow(CNoteItem* item) = 0;
};

// Told before objects of a notebook are destroyed, so that nothing outside the tree
// (the note clipboard) keeps pointers to them.
class DeletionListener {
public:
    virtual ~DeletionListener() = default;
    // item and, for a category, everything inside it.
    virtual void BeforeDelete(const CNoteItem* item) = 0;
    // Everything inside category; the category itself stays.
    virtual void BeforeEmpty(const CNoteCata* category) = 0;
    // The whole notebook: it closes or its tree is replaced.
    virtual void BeforeClose(const CTesselyDoc* doc) = 0;
};

class NotebookWindowLink {
public:
    virtual ~NotebookWindowLink() = default;
    // Puts the note being edited back into its note before the notebook is saved.
    virtual void StoreEditedNote() = 0;
    virtual void NoteStateChanged(CNote* note) = 0;
    virtual void TitleChanged(const std::string& title) = 0;
    // Asks where to save a notebook that has no file yet; false when cancelled.
    virtual bool ChooseSavePath(std::string& path) = 0;
    // Replaces the notebook by its file's version on disk, discarding unsaved changes. The
    // window goes away for a new one, so it happens later, from the event loop.
    virtual void ReloadFromDisk() = 0;
};

}  // namespace tessely
