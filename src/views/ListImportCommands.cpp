/*
 * Applies the import commands either to whole state groups or to single notes. Both functions
 * check each group or note and skip those the command does not fit.
 */
#include "views/ListImportCommands.h"

#include "content/ImportQueue.h"
#include "model/CNote.h"
#include "views/CategoryTreeOps.h"
#include "views/CommandIds.h"
#include "views/ListGroups.h"
#include "views/TreeItemKinds.h"

namespace tessely {

// Each group code is matched against the command, and codes the command does not apply to are
// passed over. Example: kImportAllNow on the failed group calls FailedAllNow, while on the queued
// group it does nothing. The queue calls need a queue; deleting does not.
void ListImportCommands::OnGroups(int commandId, const std::vector<int>& groupCodes,
                                  ImportQueue* queue, CategoryTreeOps& tree) {
    for (int group : groupCodes) {
        switch (commandId) {
            case cmd::kImportAllLater:
                if (queue && group == kGroupQueued) queue->QueueAllLater();
                if (queue && group == kGroupFailed) queue->FailedAllLater();
                break;
            case cmd::kImportAllNow:
                if (queue && group == kGroupScheduled) queue->ScheduledAllNow();
                if (queue && group == kGroupFailed) queue->FailedAllNow();
                break;
            case cmd::kImportCancelAll:
                if (queue && group == kGroupImporting) queue->CancelImport(nullptr);
                break;
            case cmd::kImportDeleteAll:
                // Delete all applies to any group that ImportStateOfGroup maps to a state, and
                // hands that state to the tree.
                if (ImportStateOfGroup(group) >= 0)
                    tree.DeleteByImportState(ImportStateOfGroup(group));
                break;
            default: break;
        }
    }
}

void ListImportCommands::OnNotes(int commandId, const std::vector<CNote*>& notes,
                                 ImportQueue& queue) {
    for (CNote* note : notes) {
        // The state is read per note. For example, import now on a queued note does nothing, since
        // only scheduled or failed notes qualify.
        const CNote::ImportState state = note->GetImportState();
        switch (commandId) {
            case cmd::kImportLater:
                if (state == CNote::kFailed || state == CNote::kQueued) queue.ImportLater(note);
                break;
            case cmd::kImportNow:
                if (state == CNote::kScheduled || state == CNote::kFailed) queue.ImportNow(note);
                break;
            case cmd::kImportCancel:
                if (state == CNote::kImporting) queue.CancelImport(note);
                break;
            default: break;
        }
    }
}

}  // namespace tessely
