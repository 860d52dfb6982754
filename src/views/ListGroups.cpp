/*
 * Maps the tree's fixed group codes to what the note list shows for them. Import-state groups map
 * to a note import state, and date groups map to a membership flag. DateGroupNotes walks a
 * category tree to collect the notes of one date group.
 */
#include "views/ListGroups.h"

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "views/ObjectMoves.h"
#include "views/TreeItemKinds.h"

namespace tessely {

// For example, kGroupFailed gives CNote::kFailed, while kGroupToday gives -1; callers test the
// result with >= 0.
int ImportStateOfGroup(int groupCode) {
    switch (groupCode) {
        case kGroupImporting: return CNote::kImporting;
        case kGroupQueued: return CNote::kQueued;
        case kGroupScheduled: return CNote::kScheduled;
        case kGroupFailed: return CNote::kFailed;
        default: return -1;
    }
}

bool InDateGroup(const DateGroupMembership& m, int groupCode) {
    switch (groupCode) {
        case kGroupToday: return m.today;
        case kGroupYesterday: return m.yesterday;
        case kGroupThisWeek: return m.thisWeek;
        default: return false;
    }
}

// Uses an explicit stack instead of recursion. Each popped category adds its notes, then pushes
// its sub-categories in reverse so that the first sibling is popped next. Example: root with note
// n1 and sub-categories A then B yields n1, then A's subtree, then B's.
std::vector<CNote*> DateGroupNotes(const CNoteCata& root, int groupCode, const LocalDay& day) {
    std::vector<CNote*> notes;
    std::vector<const CNoteCata*> pending{&root};
    while (!pending.empty()) {
        const CNoteCata* category = pending.back();
        pending.pop_back();
        std::vector<const CNoteCata*> children;
        for (CNoteItem* item : SiblingOrder(*category)) {
            // Any item that is not a category is taken as a note.
            if (item->GetKind() == CNoteItem::kCategory) {
                children.push_back(static_cast<const CNoteCata*>(item));
                continue;
            }
            auto* note = static_cast<CNote*>(item);
            if (InDateGroup(DateGroupsFor(note->m_date, day), groupCode)) notes.push_back(note);
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return notes;
}

}  // namespace tessely
