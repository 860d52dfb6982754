/*
 * Carries out the note list's commands on the current selection. Execute first asks
 * ListCommandState whether the list handles the id, then Run applies write protection and sends
 * each command family to a private helper. The helpers read the selection from the list view and
 * act through the category tree ops, the notebook window, the note clipboard and the import queue.
 * State gathers the selection, write protection, listing mode and clipboard into a
 * ListCommandState. That state decides both IsEnabled and which context menu entries are enabled.
 */
#include "views/ListCommands.h"

#include <QMenu>
#include <vector>

#include "model/CTesselyDoc.h"
#include "views/CCataListView.h"
#include "views/CategoryTreeOps.h"
#include "views/CommandIds.h"
#include "views/CommandMenu.h"
#include "views/ListCommandState.h"
#include "views/ListImportCommands.h"
#include "views/ListObjectOps.h"
#include "views/ListRow.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/ObjectMoves.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

// Message ids of the two yes/no questions asked before deleting. Only a Yes answer lets the
// deletion go on.
constexpr int kAskDeleteAllInGroup = 33103;
constexpr int kAskDeleteSelection = 33259;

// The notes of rows, in row order.
std::vector<CNote*> NotesOf(const QList<QTreeWidgetItem*>& rows) {
    // Rows for which AsNote gives null, such as category rows and group rows without an object,
    // are skipped. The result can therefore be shorter than rows, or empty.
    std::vector<CNote*> notes;
    for (QTreeWidgetItem* row : rows) {
        if (CNote* note = AsNote(ListRow::Object(row))) notes.push_back(note);
    }
    return notes;
}

// The rows of the recent and import groups stand for groups, not for objects.
bool ListsGroupRows(int mode) { return mode == kGroupRecent || mode == kGroupImport; }

}  // namespace

// Returns true for every handled id, whether the command succeeded, failed or did nothing. Only
// ids that ListCommandState does not handle give false.
bool ListCommands::Execute(int commandId) {
    if (!ListCommandState::Handles(commandId)) return false;
    try {
        Run(commandId);
    } catch (...) {
        m_list.Document().Messages().ShowMessage(msg::kGenericFailure);
    }
    return true;
}

// Window calls come last in each branch: showing a note may replace this list.
void ListCommands::Run(int commandId) {
    NotebookWindowOps& window = m_list.Window();
    // Under write protection, only the commands that RunsWhileWriteProtected allows get past this
    // check. Any other command shows the write-protected message, except cut, which clears the
    // clipboard instead.
    if (m_list.IsWriteProtected() && !ListCommandState::RunsWhileWriteProtected(commandId)) {
        // A cut that cannot move anything leaves nothing waiting to be pasted.
        if (commandId == cmd::kItemCut) {
            window.Context().Clipboard().Clear();
        } else {
            m_list.Document().Messages().ShowMessage(msg::kWriteProtected);
        }
        return;
    }
    // The selection is read once here for the switch. The helpers read it again themselves when
    // they need it.
    const CCataListView::Selection selection = m_list.Selected();
    switch (commandId) {
        case cmd::kCataNew: m_list.NewRow(true); return;
        case cmd::kNoteNew: m_list.NewRow(false); return;
        case cmd::kItemDelete: DeleteSelection(); return;
        case cmd::kItemRename:
            // Renaming needs exactly one selected row in an object listing. Rows of the recent and
            // import listings are never renamed.
            if (selection.One() && !ListsGroupRows(m_list.ListMode())) {
                QTreeWidgetItem* row = selection.rows.front();
                // A row without an object, or a label edit that is already running, blocks a
                // second edit.
                if (!ListRow::Object(row) || m_list.Edit().Item()) return;
                m_list.StartLabelEdit(row);
            }
            return;
        case cmd::kNoteImport: window.RequestImport(); return;
        case cmd::kItemCopy: CopySelection(false); return;
        case cmd::kItemCut: CopySelection(true); return;
        case cmd::kItemPaste: Paste(); return;
        case cmd::kNoteProperties:
            // Runs only when the selection yields a single note, the same selection.note that
            // State reports as singleNote.
            if (selection.note) window.ShowNoteProperties(selection.note);
            return;
        case cmd::kImportLater:
        case cmd::kImportNow:
        case cmd::kImportCancel:
        case cmd::kImportAllLater:
        case cmd::kImportAllNow:
        case cmd::kImportCancelAll:
        case cmd::kImportDeleteAll: RunImportCommand(commandId); return;
        case cmd::kNoteBrowse:
        case cmd::kNoteEdit:
        case cmd::kNoteShowSource:
        case cmd::kNoteOpenExternal: ShowSelectedNote(commandId); return;
        case cmd::kNoteReimport: {
            // Reimporting takes every selected note and drops category rows. Nothing happens in
            // the group listings or when no note is selected.
            const std::vector<CNote*> notes = NotesOf(selection.rows);
            if (!notes.empty() && !ListsGroupRows(m_list.ListMode())) window.RequestReimport(notes);
            return;
        }
        case cmd::kExportToFolder: {
            // Exporting needs the first selected row to carry an object; CollectSelection then
            // gathers the objects of the whole selection.
            if (!selection.FirstIsObject()) return;
            std::vector<CNoteItem*> objects;
            m_list.CollectSelection(objects);
            window.ExportSelectionToFolder(objects);
            return;
        }
        default: return;
    }
}

void ListCommands::ShowSelectedNote(int commandId) {
    // Does nothing unless the selection yields a single note. The note is selected in the tree
    // before any window call, because that call may replace this list.
    CNote* note = m_list.Selected().note;
    if (!note) return;
    m_list.Tree().SelectObject(note, false);
    NotebookWindowOps& window = m_list.Window();
    switch (commandId) {
        case cmd::kNoteBrowse:
            // The fourth argument is true only for kNoteShowSource. Browse and edit pass false
            // there.
            window.ShowNote(note, false, NotebookWindowOps::kModeBrowse, false);
            break;
        case cmd::kNoteEdit:
            // A write-protected note is only shown.
            window.ShowNote(note, false,
                            m_list.IsWriteProtected() ? NotebookWindowOps::kModeBrowse
                                                      : NotebookWindowOps::kModeEdit,
                            false);
            break;
        case cmd::kNoteShowSource:
            window.ShowNote(note, false, NotebookWindowOps::kModeBrowse, true);
            break;
        case cmd::kNoteOpenExternal: window.OpenExternal(note); break;
        default: break;
    }
}

void ListCommands::DeleteSelection() {
    // The question is asked once for the whole selection, and any answer but Yes leaves every
    // object in place.
    std::vector<CNoteItem*> objects;
    m_list.CollectSelection(objects);
    if (objects.empty()) return;
    if (m_list.Document().Messages().ShowMessage(kAskDeleteSelection, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return;
    CategoryTreeOps& tree = m_list.Tree();
    for (CNoteItem* object : objects) {
        // An object whose row went with an earlier deletion is gone already.
        if (!m_list.FindRow(object)) continue;
        // Any object that is not a category is deleted as a note.
        CNoteCata* category = AsCategory(object);
        const bool deleted = category ? tree.DeleteCategory(category, false)
                                      : tree.DeleteNote(static_cast<CNote*>(object), false);
        // The row goes only when the tree ops report a deletion, so an object whose deletion was
        // refused keeps its row.
        if (deleted) m_list.RemoveRow(object);
    }
}

void ListCommands::CopySelection(bool cut) {
    // Does nothing in the group listings. oneRow holds only when CollectSelection returns true and
    // exactly one row is selected; ListObjectOps then stores a single object instead of lists.
    if (ListsGroupRows(m_list.ListMode())) return;
    std::vector<CNoteItem*> objects;
    const bool oneRow = m_list.CollectSelection(objects) && m_list.Selected().One();
    ListObjectOps::Copy(m_list.Window().Context().Clipboard(), objects, oneRow, cut);
}

void ListCommands::Paste() {
    NoteClipboard& clipboard = m_list.Window().Context().Clipboard();
    const CCataListView::Selection selection = m_list.Selected();
    // Nothing happens when more than one row is selected or when the clipboard is empty.
    if (selection.rows.size() > 1 || clipboard.ContentKind() == NoteClipboard::kEmpty) return;
    CNoteCata* target = nullptr;
    bool addRows = false;
    if (selection.One()) {
        // Into the selected category row; the shown rows stay as they are.
        target = AsCategory(ListRow::Object(selection.rows.front()));
        if (!target) return;
    } else {
        // With no row selected, the paste goes into the shown category, and the pasted objects get
        // rows. When no category is shown, nothing is pasted.
        target = m_list.ShownCategory();
        addRows = true;
    }
    if (!target) return;
    CategoryTreeOps& tree = m_list.Tree();
    // The clipboard calls these hooks for each note or category it inserts. Each hook adds the
    // tree item and, only when pasting into the shown category, appends a row unless the object
    // already has one.
    TreeInsertHooks hooks;
    hooks.insertNote = [this, &tree, addRows](CNote& note) {
        tree.InsertNoteItem(&note);
        if (addRows && !m_list.FindRow(&note)) m_list.AppendObjectRow(&note);
    };
    hooks.insertCategory = [this, &tree, addRows](CNoteCata& category) {
        tree.InsertCategoryItem(&category);
        if (addRows && !m_list.FindRow(&category)) m_list.AppendObjectRow(&category);
    };
    clipboard.Paste(*target, m_list.Document(), m_list.Window().Queue(), hooks);
    // A cut moved within the notebook may have taken listed objects elsewhere.
    m_list.DropStrayRows();
}

void ListCommands::RunImportCommand(int commandId) {
    const CCataListView::Selection selection = m_list.Selected();
    // Needs at least one selected row. In the import listing the rows are state groups, so their
    // group codes go to OnGroups; in any other listing the selected notes go to OnNotes, and only
    // when a queue exists.
    if (!selection.Any()) return;
    ImportQueue* queue = m_list.Window().Queue();
    if (m_list.ListMode() == kGroupImport) {
        std::vector<int> groups;
        for (QTreeWidgetItem* row : selection.rows) groups.push_back(ListRow::Group(row));
        // Deleting all asks first, and any answer but Yes returns before any group is touched.
        if (commandId == cmd::kImportDeleteAll &&
            m_list.Document().Messages().ShowMessage(kAskDeleteAllInGroup, MessageButtons::YesNo,
                                                     {""}) != MessageAnswer::Yes) {
            return;
        }
        // A null queue is passed as it is here; OnGroups then still deletes through the tree.
        ListImportCommands::OnGroups(commandId, groups, queue, m_list.Tree());
    } else if (queue) {
        ListImportCommands::OnNotes(commandId, NotesOf(selection.rows), *queue);
    }
}

ListCommandState ListCommands::State() const {
    // The facts are built afresh on every call, so enabling follows the current selection and
    // clipboard.
    const CCataListView::Selection s = m_list.Selected();
    ListCommandState::Facts facts;
    facts.writeProtected = m_list.IsWriteProtected();
    facts.categoryShown = m_list.ShownCategory() != nullptr;
    facts.listMode = m_list.ListMode();
    facts.selectedRows = static_cast<int>(s.rows.size());
    facts.singleImage = s.image;
    facts.firstIsObject = s.FirstIsObject();
    facts.singleNote = s.note;
    facts.clipboardFilled =
        m_list.Window().Context().Clipboard().ContentKind() != NoteClipboard::kEmpty;
    return ListCommandState(facts);
}

// Builds the whole state for each single id it is asked about.
bool ListCommands::IsEnabled(int commandId) const { return State().IsCommandEnabled(commandId); }

QMenu* ListCommands::CreateContextMenu(QWidget* parent) const {
    // The state is computed once, and each menu entry's enabling is asked of it.
    const ListCommandState state = State();
    return MakeCommandMenu(parent, ListCommandState::MenuCommands(),
                           [&state](int id) { return state.IsMenuEntryEnabled(id); });
}

}  // namespace tessely
