/*
 * Turns finished label edits on the category tree into notebook changes. StartNew adds a
 * placeholder item with no object under the target category and prepares a new-note or
 * new-category edit; StartRename prepares a rename. When the editor closes, Finish takes the mode
 * from the tree's edit state, then either files a new object through NewObjectFiling and enters
 * its item in the index, or renames the existing object and relabels its items. Refusals and
 * exceptions remove a placeholder still without an object.
 */
#include "views/TreeLabelEdits.h"

#include "model/CTesselyDoc.h"
#include "views/CNoteCataView.h"
#include "views/NewObjectFiling.h"
#include "views/NotebookWindowOps.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/UiText.h"

namespace tessely {

namespace {

// Language texts of the new items' first labels.
constexpr int kTextNewCategory = 33050;
constexpr int kTextNewNote = 33051;

}  // namespace

void TreeLabelEdits::StartNew(QTreeWidgetItem* item, bool category) {
    CNoteCata* target = m_tree.TargetCategoryOf(item);
    QTreeWidgetItem* parent = m_tree.FindCategoryItem(target);
    // Nothing is added when the item has no target category or that category has no tree item.
    if (!target || !parent) return;
    if (category && !MoveChecks::MayHoldNewCategory(*target)) {
        m_tree.Document().Messages().ShowMessage(msg::kGenericFailure);
        return;
    }
    LabelEdit& edit = m_tree.Edit();
    // One new item at a time: an earlier one still waiting for its name goes.
    if (edit.Item() && !CNoteCataView::ObjectOf(edit.Item())) m_tree.DeleteTreeItem(edit.Item());
    // A placeholder without an object until the edit ends with a free name.
    QTreeWidgetItem* fresh =
        TreeItemIndex::NewItem(parent, UiText(category ? kTextNewCategory : kTextNewNote),
                               category ? kImgCategory : kImgStoredNote);
    // Editable so editItem can open the editor; drag and drop flags come only once an object is
    // filed.
    fresh->setFlags(fresh->flags() | Qt::ItemIsEditable);
    parent->setExpanded(true);
    // Prepared before the editor opens, so the edit carries the new-item mode instead of a rename.
    edit.Prepare(category ? LabelEdit::kNewCategory : LabelEdit::kNewNote, fresh);
    m_tree.scrollToItem(fresh);
    m_tree.editItem(fresh);
}

void TreeLabelEdits::StartRename(QTreeWidgetItem* item) {
    m_tree.Edit().Prepare(LabelEdit::kRename, item);
    m_tree.editItem(item);
}

TreeLabelEdits::Result TreeLabelEdits::Finish(QTreeWidgetItem* item, const QString& text,
                                              bool cancelled) {
    if (!item) return Result::Refused;
    // The edit state is idle from here on whatever the outcome, so a reopened edit must be
    // prepared again.
    int mode = m_tree.Edit().Finish();
    CNoteItem* object = CNoteCataView::ObjectOf(item);
    // A filed object is only ever renamed, whatever mode a lost edit left behind.
    if (object) mode = LabelEdit::kRename;
    const bool fresh = mode == LabelEdit::kNewNote || mode == LabelEdit::kNewCategory;
    // A cancelled edit keeps the label the item shows, such as a placeholder's first label.
    const QString label = cancelled ? item->text(0) : text;

    try {
        if (m_tree.RefuseWhenProtected()) {
            // A refused new item has no object to stand for, so it goes.
            if (fresh) m_tree.DeleteTreeItem(item);
            return fresh ? Result::Removed : Result::Refused;
        }
        return fresh ? FileNewItem(item, mode, label, cancelled)
                     : RenameObject(object, label, cancelled);
    } catch (...) {
        m_tree.Document().Messages().ShowMessage(msg::kGenericFailure);
        // A placeholder that gained an object before the throw stays; only one still without one
        // is removed.
        if (fresh && !CNoteCataView::ObjectOf(item)) m_tree.DeleteTreeItem(item);
        return Result::Refused;
    }
}

// Files a new item's object under the name given, or reopens the edit on a name that
// cannot be filed.
TreeLabelEdits::Result TreeLabelEdits::FileNewItem(QTreeWidgetItem* item, int mode,
                                                   const QString& label, bool cancelled) {
    CTesselyDoc& doc = m_tree.Document();
    CNoteCata* parent = AsCategory(CNoteCataView::ObjectOf(item->parent()));
    const bool category = mode == LabelEdit::kNewCategory;
    const NewObjectFiling::Result filed =
        NewObjectFiling::FileNew(parent, label.toStdString(), category, cancelled, doc);
    switch (filed.outcome) {
        case NewObjectFiling::Outcome::Drop: m_tree.DeleteTreeItem(item); return Result::Removed;
        case NewObjectFiling::Outcome::Reopen:
            item->setText(0, label);
            // Prepared again because Finish reset the mode to idle.
            m_tree.Edit().Prepare(static_cast<LabelEdit::Mode>(mode), item);
            m_tree.ReopenEdit(item);
            return Result::Reopened;
        case NewObjectFiling::Outcome::Filed: break;
    }
    CataTreeItem* t = CataTreeItem::From(item);
    t->m_object = filed.object;
    item->setText(0, label);
    // From now on it is an item like any other: it may be dragged and dropped on.
    item->setFlags(TreeItemIndex::kObjectItemFlags);
    if (CNote* note = AsNote(filed.object)) {
        t->m_image = kImgStoredNote;
        m_tree.Items().EnterNote(item, note);
        m_tree.Items().AddToDateGroups(note, true);
        m_tree.Renumber(item->parent());
        m_tree.SelectNote(note, false, false);
        m_tree.Window().ShowNote(note, true, NotebookWindowOps::kModeEdit, false);
    } else {
        m_tree.Items().EnterCategory(item, AsCategory(filed.object));
        m_tree.SelectNote(filed.object, true, false);
        m_tree.Renumber(item->parent());
    }
    return Result::Accepted;
}

TreeLabelEdits::Result TreeLabelEdits::RenameObject(CNoteItem* object, const QString& label,
                                                    bool cancelled) {
    switch (NewObjectFiling::Rename(object, label.toStdString(), cancelled)) {
        case NewObjectFiling::Renamed::Refused: return Result::Refused;
        // An unchanged name needs no relabel and leaves the document's modified flag alone.
        case NewObjectFiling::Renamed::Unchanged: return Result::Accepted;
        case NewObjectFiling::Renamed::Renamed: break;
    }
    m_tree.RelabelItems(object);
    m_tree.Document().SetModifiedFlag(true);
    return Result::Accepted;
}

}  // namespace tessely
