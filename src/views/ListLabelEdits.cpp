/*
 * Ends the note list's label edits: a new row gets its object filed under the typed name, or a
 * renamed row gets its object renamed. The tree is then updated, and any failure ends the edit
 * with the generic failure message.
 */
#include "views/ListLabelEdits.h"

#include <QString>
#include <QTreeWidgetItem>

#include "model/CTesselyDoc.h"
#include "views/CCataListView.h"
#include "views/CategoryTreeOps.h"
#include "views/ListRow.h"
#include "views/NewObjectFiling.h"
#include "views/TreeObjects.h"

namespace tessely {

// Returns false without acting when no edit is running. Under write protection, the edit ends with
// FinishEdit(true) and the edit is refused.
bool ListLabelEdits::End(const QString& text, bool cancelled) {
    LabelEdit& edit = m_list.Edit();
    if (!edit.Item()) return false;
    CTesselyDoc& doc = m_list.Document();
    try {
        if (m_list.IsWriteProtected()) {
            doc.Messages().ShowMessage(msg::kWriteProtected);
            m_list.FinishEdit(true);
            return false;
        }
        const std::string name = text.toStdString();
        switch (edit.CurrentMode()) {
            case LabelEdit::kNewNote: return EndNewItem(name, cancelled, false);
            case LabelEdit::kNewCategory: return EndNewItem(name, cancelled, true);
            case LabelEdit::kRename: return EndRename(name, cancelled);
            default: m_list.FinishEdit(true); return false;
        }
    } catch (...) {
        // After a throw the edit is still ended, so it never stays open.
        m_list.FinishEdit(true);
        doc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
}

// Files the new row's note or category under the name typed for it.
bool ListLabelEdits::EndNewItem(const std::string& name, bool cancelled, bool category) {
    CTesselyDoc& doc = m_list.Document();
    // FileNew decides the outcome. Drop ends the edit with FinishEdit(false), unlike every other
    // path; Reopen asks the list to reopen the edit for another name; Filed gives the new object.
    const NewObjectFiling::Result filed =
        NewObjectFiling::FileNew(m_list.ShownCategory(), name, category, cancelled, doc);
    switch (filed.outcome) {
        case NewObjectFiling::Outcome::Drop: m_list.FinishEdit(false); return false;
        case NewObjectFiling::Outcome::Reopen: m_list.RequestReopen(); return false;
        case NewObjectFiling::Outcome::Filed: break;
    }
    CNoteItem* object = filed.object;
    // The edited row gets the object's name, a note's state text and the object pointer before the
    // edit finishes.
    QTreeWidgetItem* row = m_list.Edit().Item();
    row->setText(0, QString::fromStdString(NameOf(object)));
    if (CNote* note = AsNote(object)) row->setText(1, ListRow::StateText(*note));
    ListRow::SetObject(row, object);
    m_list.FinishEdit(true);
    try {
        if (CNote* note = AsNote(object)) {
            m_list.Tree().InsertNoteItem(note);
        } else {
            m_list.Tree().InsertCategoryItem(AsCategory(object));
        }
    } catch (...) {
        doc.DeleteItem(object);
        throw;
    }
    return true;
}

bool ListLabelEdits::EndRename(const std::string& name, bool cancelled) {
    // The row and its object are read before FinishEdit ends the edit.
    QTreeWidgetItem* row = m_list.Edit().Item();
    CNoteItem* object = ListRow::Object(row);
    m_list.FinishEdit(true);
    // Refused gives false and Unchanged gives true with nothing more done. Only a real rename
    // relabels the row and the tree items and marks the document modified.
    switch (NewObjectFiling::Rename(object, name, cancelled)) {
        case NewObjectFiling::Renamed::Refused: return false;
        case NewObjectFiling::Renamed::Unchanged: return true;
        case NewObjectFiling::Renamed::Renamed: break;
    }
    row->setText(0, QString::fromStdString(NameOf(object)));
    m_list.Tree().RelabelItems(object);
    m_list.Document().SetModifiedFlag(true);
    return true;
}

}  // namespace tessely
