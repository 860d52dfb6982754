#pragma once
// The import commands of the note list: on the state-group rows of the import group's
// listing, or on the notes selected in any listing. Plain C++; the list gathers the
// selection and asks any questions first.

#include <vector>

namespace tessely {

class CNote;
class CategoryTreeOps;
class ImportQueue;

class ListImportCommands {
public:
    // commandId: one of the "all" commands, for each selected group code. Deleting
    // goes through the tree, so it works without a queue.
    static void OnGroups(int commandId, const std::vector<int>& groupCodes, ImportQueue* queue,
                         CategoryTreeOps& tree);
    // commandId: import later, import now or cancel; each note is touched only when its
    // state allows the command.
    static void OnNotes(int commandId, const std::vector<CNote*>& notes, ImportQueue& queue);
};

}  // namespace tessely
