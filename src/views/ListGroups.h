#pragma once
// What the note list shows for the fixed groups of the tree: the notes of a date group
// and the import state behind an import-state group. Plain C++, checked at any "now".

#include <vector>

#include "views/DateGroups.h"

namespace tessely {

class CNote;
class CNoteCata;

// The import state (CNote::ImportState) whose notes an import-state group lists; -1
// for every other group code.
int ImportStateOfGroup(int groupCode);

// Whether a note of membership m belongs to the date group groupCode (today, yesterday
// or this week); false for other codes.
bool InDateGroup(const DateGroupMembership& m, int groupCode);

// The notes of a date group below root on day: category by category, depth first in
// sibling order, each category's notes before its sub-categories'.
std::vector<CNote*> DateGroupNotes(const CNoteCata& root, int groupCode, const LocalDay& day);

}  // namespace tessely
