/*
 * Decides the enabled state of note-list commands from a Facts snapshot taken at construction.
 * IsCommandEnabled covers menus and toolbars and decides its own cases. For any other id it falls
 * back to IsMenuEntryEnabled, so the import-queue entries and export follow the context menu's
 * rules. Those rules go by the single selected row's image and the group code in listMode rather
 * than by the row's note. The static helpers tell callers which ids the list handles, which run on
 * a write-protected notebook and the context menu's order.
 */
#include "views/ListCommandState.h"

#include "model/CNote.h"
#include "views/CommandIds.h"
#include "views/TreeItemKinds.h"

namespace tessely {

namespace {

// Context-menu order; each 0 is a separator, which Handles refuses so id 0 is never claimed.
constexpr int kMenuCommands[] = {cmd::kCataNew,
                                 cmd::kItemDelete,
                                 cmd::kNoteNew,
                                 cmd::kItemRename,
                                 cmd::kNoteImport,
                                 0,
                                 cmd::kItemCopy,
                                 cmd::kItemCut,
                                 cmd::kItemPaste,
                                 0,
                                 cmd::kNoteProperties,
                                 0,
                                 cmd::kImportLater,
                                 cmd::kImportNow,
                                 cmd::kImportCancel,
                                 cmd::kImportAllLater,
                                 cmd::kImportAllNow,
                                 cmd::kImportCancelAll,
                                 cmd::kImportDeleteAll,
                                 0,
                                 cmd::kNoteBrowse,
                                 cmd::kNoteEdit,
                                 cmd::kNoteReimport,
                                 cmd::kNoteShowSource,
                                 0,
                                 cmd::kExportToFolder,
                                 cmd::kNoteOpenExternal};

}  // namespace

bool ListCommandState::GroupRows() const {
    // In the recent and import group listings, delete, rename and reimport are refused, and so is
    // copy in IsMenuEntryEnabled.
    return m_facts.listMode == kGroupRecent || m_facts.listMode == kGroupImport;
}

bool ListCommandState::IsCommandEnabled(int commandId) const {
    const Facts& f = m_facts;
    const bool wp = f.writeProtected;
    const bool any = f.selectedRows > 0;
    switch (commandId) {
        case cmd::kCataNew:
        case cmd::kNoteNew: return !wp && f.categoryShown;
        case cmd::kItemDelete: return !wp && any && !GroupRows();
        case cmd::kItemRename: return !wp && f.selectedRows == 1 && !GroupRows();
        case cmd::kNoteImport: return !wp;
        // A category listing allows them whatever is selected; a group of notes needs a
        // selection.
        case cmd::kItemCopy: return f.listMode == 0 ? f.categoryShown : !GroupRows() && any;
        // Cut follows the same rule as copy and also needs a writable notebook.
        case cmd::kItemCut: return !wp && (f.listMode == 0 ? f.categoryShown : !GroupRows() && any);
        case cmd::kItemPaste:
            // Paste needs a listed category, at most one selected row, a filled clipboard and a
            // writable notebook.
            return !wp && f.selectedRows <= 1 && f.categoryShown && f.clipboardFilled;
        case cmd::kNoteProperties:
        case cmd::kNoteBrowse:
        case cmd::kNoteOpenExternal: return f.singleNote != nullptr;
        case cmd::kNoteEdit: return !wp && f.singleNote != nullptr;
        case cmd::kNoteReimport: return !wp && any && !GroupRows();
        case cmd::kNoteShowSource:
            // Only a note with kStored storage and a non-empty m_source can show its source.
            return f.singleNote && f.singleNote->m_storage == CNote::kStored &&
                   !f.singleNote->m_source.empty();
        default: break;
    }
    // Import-queue and export commands fall through to the context-menu rules.
    return IsMenuEntryEnabled(commandId);
}

bool ListCommandState::IsMenuEntryEnabled(int commandId) const {
    const Facts& f = m_facts;
    const bool wp = f.writeProtected;
    const bool any = f.selectedRows > 0;
    // The note entries below never look at singleNote; IsNoteImage decides from the row's image
    // alone.
    const bool noteRow = IsNoteImage(f.singleImage);
    const int image = f.singleImage;
    switch (commandId) {
        case cmd::kCataNew:
        case cmd::kNoteNew:
        case cmd::kNoteImport: return !wp && f.categoryShown;
        case cmd::kItemCopy: return any && !GroupRows();
        case cmd::kItemDelete:
        case cmd::kItemCut:
        case cmd::kNoteReimport: return !wp && any && !GroupRows();
        case cmd::kItemRename: return !wp && f.selectedRows == 1 && !GroupRows();
        case cmd::kItemPaste:
            return !wp && f.categoryShown && f.selectedRows <= 1 && f.clipboardFilled;
        case cmd::kNoteProperties:
        case cmd::kNoteBrowse:
        case cmd::kNoteShowSource:
        case cmd::kNoteOpenExternal: return noteRow;
        case cmd::kNoteEdit: return !wp && noteRow;
        case cmd::kImportLater:
            // Per-row import entries need selected rows and a matching group code. With listMode
            // kGroupFailed, for example, both Later and Now are enabled, and Now also needs a
            // writable notebook.
            return any && (f.listMode == kGroupQueued || f.listMode == kGroupFailed);
        case cmd::kImportNow:
            return !wp && any && (f.listMode == kGroupScheduled || f.listMode == kGroupFailed);
        case cmd::kImportCancel: return any && f.listMode == kGroupImporting;
        // The all-entries go by the single selected row's image being a group row, not by
        // listMode.
        case cmd::kImportAllLater: return image == kImgQueuedGroup || image == kImgFailedGroup;
        case cmd::kImportAllNow:
            return !wp && (image == kImgFailedGroup || image == kImgScheduledGroup);
        case cmd::kImportCancelAll: return image == kImgImportingGroup;
        case cmd::kImportDeleteAll:
            // A range test over image values: any value from kImgImportingGroup through
            // kImgScheduledGroup counts.
            return !wp && image >= kImgImportingGroup && image <= kImgScheduledGroup;
        case cmd::kExportToFolder: return f.firstIsObject;
        default: return false;
    }
}

bool ListCommandState::Handles(int commandId) {
    // 0 marks separators in kMenuCommands, so it is rejected before the search.
    if (commandId == 0) return false;
    for (int id : kMenuCommands) {
        if (id == commandId) return true;
    }
    return false;
}

bool ListCommandState::RunsWhileWriteProtected(int commandId) {
    // Only these six ids return true; every other id is blocked on a write-protected notebook.
    switch (commandId) {
        case cmd::kNoteProperties:
        case cmd::kNoteShowSource:
        case cmd::kNoteBrowse:
        case cmd::kNoteEdit:
        case cmd::kItemCopy:
        case cmd::kExportToFolder: return true;
        default: return false;
    }
}

// The span views the static array, so it stays valid for the program's whole run.
std::span<const int> ListCommandState::MenuCommands() { return kMenuCommands; }

}  // namespace tessely
