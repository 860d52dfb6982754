/*
 * Carries out the category tree's commands against the document, the notebook window and the
 * import queue, for the CNoteCataView it references. Execute is the entry point: it filters ids
 * through TreeCommandState::Handles, calls Run on the tree's command item inside a catch-all that
 * reports a generic failure, and then clears the context item. Run applies the write-protection
 * rule and then hands off to deletion, the clipboard, label editing, the import commands or calls
 * on the window. Enabled states come from StateOf, which turns a tree item into a
 * TreeCommandState. CreateContextMenu connects each menu action back to Execute through a
 * persistent index.
 */
#include "views/TreeCommands.h"

#include <QMenu>
#include <algorithm>

#include "content/ImportQueue.h"
#include "model/CTesselyDoc.h"
#include "views/CNoteBrowserView.h"
#include "views/CNoteCataView.h"
#include "views/CommandIds.h"
#include "views/CommandMenu.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/TreeCommandState.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

// Language texts of the tree's questions.
constexpr int kAskDeleteNote = 33018;
constexpr int kAskDeleteCategory = 33068;
constexpr int kAskEmpty = 33103;

}  // namespace

// Shows a yes/no message with name as its only argument; any answer other than Yes counts as no.
bool TreeCommands::Ask(int text, const std::string& name) {
    return m_tree.Document().Messages().ShowMessage(text, MessageButtons::YesNo, {name}) ==
           MessageAnswer::Yes;
}

// Does nothing when the window has no import queue.
void TreeCommands::StartQueuedImports() {
    if (ImportQueue* queue = m_tree.Window().Queue()) queue->StartQueuedImports();
}

// --- Deleting ------------------------------------------------------------------------

bool TreeCommands::DeleteNote(CNote* note, bool confirm) {
    // Refused under write protection before any question is asked.
    if (!note || m_tree.RefuseWhenProtected()) return false;
    if (confirm && !Ask(kAskDeleteNote, note->Title())) return false;
    CNoteCata* parent = note->Parent();
    // The note must still be found under its title in its parent; a note that is detached, or
    // replaced by another with the same title, is left alone.
    if (!parent || parent->FindNote(note->Title()) != note) return false;

    CTesselyDoc& doc = m_tree.Document();
    // The note is marked and put into kBeingDeleted before the document deletes it; the catch
    // block undoes both if the note is still in place.
    note->m_deletionMark = 1;
    const CNote::ImportState state = note->GetImportState();
    // Read before StopImport changes the state: a note that was being imported, or still has an
    // import task, lets the queue start its next import once the note is gone.
    const bool wasImporting = state == CNote::kImporting || note->m_importTask;
    if (state == CNote::kQueued || state == CNote::kImporting) note->StopImport();
    // The state after stopping is the one restored if deletion fails.
    const CNote::ImportState stopped = note->GetImportState();
    note->SetImportState(CNote::kBeingDeleted);
    // The window stops showing the note before the note is deleted.
    if (m_tree.Window().CurrentNote() == note || m_tree.SelectedObject() == note)
        m_tree.ShowNoteInWindow(nullptr);
    try {
        // The full delete path: items here and in the list, clipboard, import list.
        doc.DeleteItem(note);
    } catch (...) {
        doc.Messages().ShowMessage(msg::kGenericFailure);
        // Restores the note only if it is still attached under its title; otherwise it is left as
        // it is after the failed delete.
        if (note->Parent() == parent && parent->FindNote(note->Title()) == note) {
            note->SetImportState(stopped);
            note->m_deletionMark = 0;
            m_tree.ShowNoteInWindow(note);
        }
        return false;
    }
    if (wasImporting) StartQueuedImports();
    return true;
}

// Unlike DeleteNote, this checks that the category is in place before asking. After a successful
// delete, queued imports are always restarted, since notes below it may have been on the import
// list.
bool TreeCommands::DeleteCategory(CNoteCata* category, bool confirm) {
    if (!category || m_tree.RefuseWhenProtected()) return false;
    CNoteCata* parent = category->Parent();
    if (!parent || parent->FindChild(category->Name()) != category) return false;
    if (confirm && !Ask(kAskDeleteCategory, category->Name())) return false;
    try {
        // Tells the tree (RemoveCategoryItems), the list and the clipboard, and takes
        // every note below off the import list before anything is destroyed.
        m_tree.Document().DeleteItem(category);
    } catch (...) {
        m_tree.Document().Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
    StartQueuedImports();
    return true;
}

// Given a note, deletes only that note without asking and ignores state.
void TreeCommands::DeleteByImportState(CNote* note, int state) {
    if (note) {
        DeleteNote(note, false);
        return;
    }
    CTesselyDoc& doc = m_tree.Document();
    // Works on a copy because DeleteNote changes the live list, and walks the copy from its end.
    const std::vector<CNote*> snapshot = doc.ImportList();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // Deleting one note may have taken others off the list: use only those still on it.
        const auto& live = doc.ImportList();
        if (std::find(live.begin(), live.end(), *it) == live.end()) continue;
        // With state kFailed, for example, each note still listed whose state is kFailed is
        // deleted and every other note is skipped.
        if ((*it)->GetImportState() == state) DeleteNote(*it, false);
    }
}

// --- Commands ------------------------------------------------------------------------

TreeCommandState TreeCommands::StateOf(const QTreeWidgetItem* item) const {
    // With a null item, Item keeps image -1, which disables every command in both tests.
    TreeCommandState::Item what;
    if (item) {
        what.image = CNoteCataView::StoredImageOf(item);
        what.parentImage = CNoteCataView::StoredImageOf(item->parent());
        what.inHierarchy = m_tree.InHierarchy(item);
        const CNote* note = AsNote(CNoteCataView::ObjectOf(item));
        // hasSource is set only for a stored note with a non-empty source; unshownLink only for a
        // note that is not stored and whose target the browser view cannot show.
        what.hasSource = note && note->m_storage == CNote::kStored && !note->m_source.empty();
        what.unshownLink = note && note->m_storage != CNote::kStored &&
                           !CNoteBrowserView::CanShowLinkTarget(*note);
    }
    return TreeCommandState(
        what, m_tree.Window().Context().Clipboard().ContentKind() != NoteClipboard::kEmpty,
        m_tree.WriteProtected());
}

// The bar and toolbar use the tree's command item; the context menu uses the item it was built
// for, and a null item disables its entry.
bool TreeCommands::IsEnabled(int id) const { return StateOf(m_tree.CommandItem()).IsEnabled(id); }

bool TreeCommands::IsMenuEnabled(int id, const QTreeWidgetItem* item) const {
    return item && StateOf(item).IsMenuEnabled(id);
}

// Returns true for any handled command, whether Run succeeded, failed or threw; the context item
// is reset in every case, so the next command goes back to the tree's own command item.
bool TreeCommands::Execute(int commandId) {
    if (!TreeCommandState::Handles(commandId)) return false;
    QTreeWidgetItem* item = m_tree.CommandItem();
    try {
        Run(commandId, item);
    } catch (...) {
        m_tree.Document().Messages().ShowMessage(msg::kGenericFailure);
    }
    m_tree.SetContextItem(nullptr);
    return true;
}

bool TreeCommands::Run(int id, QTreeWidgetItem* item) {
    using namespace cmd;
    CTesselyDoc& doc = m_tree.Document();
    NotebookWindowOps& window = m_tree.Window();
    // Run checks protection itself rather than relying on the enabled states, so a command that
    // reaches it still obeys UnderProtection.
    if (m_tree.WriteProtected()) {
        switch (TreeCommandState::UnderProtection(id)) {
            case TreeCommandState::Protection::Allowed: break;
            case TreeCommandState::Protection::Ignored: return false;
            case TreeCommandState::Protection::Refused:
                doc.Messages().ShowMessage(msg::kWriteProtected);
                return false;
        }
    }
    // These commands need no item, so they run before the null check below.
    if (id == kGoNextNote || id == kGoPrevNote) return m_tree.SelectAdjacentNote(id == kGoNextNote);
    if (id == kNoteImport) {
        window.RequestImport();
        return true;
    }
    if (!item) return false;
    const int image = CNoteCataView::StoredImageOf(item);
    CNoteItem* object = CNoteCataView::ObjectOf(item);
    // The object is cast only when the image says which kind it is, so note and category are null
    // otherwise and at most one of them is set.
    CNote* note = IsNoteImage(image) ? AsNote(object) : nullptr;
    CNoteCata* category = IsCategoryImage(image) ? AsCategory(object) : nullptr;
    // Opening a note from a command selects its item quietly first.
    auto showNote = [this, &window, note](NotebookWindowOps::ShowMode mode, bool source) {
        if (!note) return false;
        m_tree.SelectNote(note, false, false);
        window.ShowNote(note, false, mode, source);
        return true;
    };
    NoteClipboard& clipboard = window.Context().Clipboard();

    switch (id) {
        case kCataNew:
        // kCataNew starts editing a new category label under item, and kNoteNew a new note label.
        case kNoteNew: m_tree.LabelEdits().StartNew(item, id == kCataNew); return true;
        case kItemDelete: return DeleteItemOf(item);
        case kItemRename:
            // The root category cannot be renamed, and an item without an object is refused.
            if (!object || category == doc.Root()) return false;
            m_tree.LabelEdits().StartRename(item);
            return true;
        case kItemCopy:
        case kItemCut:
            // A note takes precedence; the root category never goes on the clipboard, yet the
            // command still reports true.
            if (note) {
                clipboard.SetNote(note, id == kItemCut);
            } else if (category && category != doc.Root()) {
                clipboard.SetCategory(category, id == kItemCut);
            }
            return true;
        case kItemPaste: return category && m_tree.Moves().PasteInto(item, *category);
        case kNoteProperties:
            if (note) window.ShowNoteProperties(note);
            return true;
        case kCataEmpty: EmptyCategoryOf(item); return true;
        case kImportLater:
        case kImportNow:
        case kImportCancel:
        case kImportAllLater:
        case kImportAllNow:
        case kImportCancelAll:
        case kImportDeleteAll: return RunImportCommand(id, item);
        case kNoteBrowse: return showNote(NotebookWindowOps::kModeBrowse, false);
        case kNoteEdit: return showNote(NotebookWindowOps::kModeEdit, false);
        case kNoteShowSource: return showNote(NotebookWindowOps::kModeBrowse, true);
        case kNoteReimport:
            if (note) window.RequestReimport({note});
            return true;
        case kCataResort:
            // Sorts the item's children by the Position key.
            CataTreeItem::SortChildren(item, CataTreeItem::SortKey::Position);
            return true;
        case kExportToFolder:
            if (object) window.ExportSelectionToFolder({object});
            return true;
        case kNoteOpenExternal:
            if (!note) return false;
            m_tree.SelectNote(note, false, false);
            window.OpenExternal(note);
            return true;
        default: return false;
    }
}

// An item without an object is a new item whose edit is still open: it is dropped from the tree if
// its image is an object kind, and true is returned either way.
bool TreeCommands::DeleteItemOf(QTreeWidgetItem* item) {
    CNoteItem* object = CNoteCataView::ObjectOf(item);
    const int image = CNoteCataView::StoredImageOf(item);
    if (!object) {
        // A new item whose edit has not ended yet.
        if (image >= kImgCategory && image <= kImgStoredNote) m_tree.DeleteTreeItem(item);
        return true;
    }
    // Notes and categories are confirmed first; any other image, such as a group or the root,
    // returns false.
    if (CNote* note = IsNoteImage(image) ? AsNote(object) : nullptr) return DeleteNote(note, true);
    if (image == kImgCategory) return DeleteCategory(AsCategory(object), true);
    return false;
}

void TreeCommands::EmptyCategoryOf(QTreeWidgetItem* item) {
    CNoteCata* category = IsCategoryImage(CNoteCataView::StoredImageOf(item))
                              ? AsCategory(CNoteCataView::ObjectOf(item))
                              : nullptr;
    if (!category) return;
    // Selects the category before asking, so the question refers to the selected item.
    m_tree.SelectNote(category, true, false);
    if (!Ask(kAskEmpty, item->text(0).toStdString())) return;
    QTreeWidgetItem* categoryItem = m_tree.FindCategoryItem(category);
    QTreeWidgetItem* before = m_tree.currentItem();
    {
        // Selection changes are held back while items go away; TellSelectionAfter then reports
        // once, compared with the item that was current before.
        CNoteCataView::QuietSelection quiet(m_tree);
        // Tree items for child categories and notes are removed while their objects still exist,
        // before the category itself is emptied.
        for (const auto& [name, child] : category->Children())
            m_tree.RemoveCategoryItems(child.get());
        for (const auto& [title, note] : category->Notes()) m_tree.DropNoteItems(note.get(), true);
        // The clipboard and the import list hear of every object inside before it goes.
        category->EmptyCategory();
        // Any child items still left are removed from index 0 each time, because each deletion
        // shifts the rest up.
        if (categoryItem) {
            while (categoryItem->childCount() > 0) m_tree.DeleteTreeItem(categoryItem->child(0));
        }
    }
    m_tree.TellSelectionAfter(before);
    m_tree.Document().SetModifiedFlag(true);
    StartQueuedImports();
    // The list and counts are refreshed only when the emptied category is still the selected
    // object.
    if (m_tree.SelectedObject() == category) {
        m_tree.Window().ShowCategoryList(category);
        m_tree.ShowCounts(*category);
    }
}

bool TreeCommands::RunImportCommand(int id, QTreeWidgetItem* item) {
    using namespace cmd;
    const int image = CNoteCataView::StoredImageOf(item);
    CNote* note = IsNoteImage(image) ? AsNote(CNoteCataView::ObjectOf(item)) : nullptr;
    // The command's rules are its enabled state's; a command on a single note needs one.
    const bool onNote = id == kImportLater || id == kImportNow || id == kImportCancel;
    // The rules are the bar's IsEnabled ones, so under write protection every import command is
    // already false here.
    if (!StateOf(item).IsEnabled(id) || (onNote && !note)) return false;
    auto selectGroup = [this, item] {
        m_tree.SetContextItem(nullptr);
        m_tree.setCurrentItem(item);
    };
    if (id == kImportDeleteAll) {
        const int states[] = {CNote::kImporting, CNote::kQueued, CNote::kFailed, CNote::kScheduled};
        selectGroup();
        if (!Ask(kAskEmpty, item->text(0).toStdString())) return false;
        // Both arrays run in the same order: the image kImgImportingGroup maps to kImporting and
        // kImgImportingGroup + 2 to kFailed. The enabled test keeps image within the group range,
        // so the index starts at 0.
        DeleteByImportState(nullptr, states[image - kImgImportingGroup]);
        return true;
    }
    ImportQueue* queue = m_tree.Window().Queue();
    if (!queue) return false;
    switch (id) {
        case kImportLater: queue->ImportLater(note); break;
        case kImportNow: queue->ImportNow(note); break;
        case kImportCancel: queue->CancelImport(note); break;
        case kImportAllLater:
            // The enabled test leaves only the queued or failed group here, so the else branch
            // handles the failed group.
            if (image == kImgQueuedGroup)
                queue->QueueAllLater();
            else
                queue->FailedAllLater();
            selectGroup();
            break;
        case kImportAllNow:
            // The enabled test leaves only the scheduled or failed group here, so the else branch
            // handles the failed group.
            if (image == kImgScheduledGroup)
                queue->ScheduledAllNow();
            else
                queue->FailedAllNow();
            selectGroup();
            break;
        case kImportCancelAll:
            selectGroup();
            // A null note cancels every import rather than a single one.
            queue->CancelImport(nullptr);
            break;
        default: return false;
    }
    // After the queue changes, the import list is refreshed, and so is the note's own item when
    // the command was on a single note.
    m_tree.RefreshImportList();
    if (note) m_tree.RefreshImportState(note);
    return true;
}

QMenu* TreeCommands::CreateContextMenu(QTreeWidgetItem* item, QWidget* parent) {
    // Each entry's enabled state is fixed when the menu is built, from IsMenuEnabled on item.
    QMenu* menu = MakeCommandMenu(parent, TreeCommandState::MenuLayout(),
                                  [this, item](int id) { return IsMenuEnabled(id, item); });
    // The item is kept as a persistent index rather than a pointer: if the item is deleted before
    // an action fires, the index becomes invalid and the command runs with a null context item.
    const QPersistentModelIndex target(m_tree.indexFromItem(item));
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const int id = action->data().toInt();
        // The command id is read back from the action's data; separators carry none and are
        // skipped above.
        QObject::connect(action, &QAction::triggered, &m_tree, [this, id, target] {
            m_tree.SetContextItem(target.isValid() ? m_tree.itemFromIndex(target) : nullptr);
            Execute(id);
        });
    }
    return menu;
}

}  // namespace tessely
