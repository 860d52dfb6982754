#pragma once
// What a tree item or list row is, told by its image index (one meaning in the tree,
// the list and the note picker), and the codes of the fixed groups.

namespace tessely {

enum ItemImage : int {
    kImgRoot = 0,
    kImgCategory = 1,      // collapsed or without children
    kImgCategoryOpen = 2,  // expanded with children
    kImgLinkNote = 3,      // any storage kind but "stored"
    kImgStoredNote = 4,
    kImgRecentGroup = 5,
    kImgDateGroup = 6,
    kImgImportGroup = 7,
    kImgImportingGroup = 8,
    kImgQueuedGroup = 9,
    kImgFailedGroup = 10,
    kImgScheduledGroup = 11,
    kImageCount = 12
};

enum GroupCode : int {
    kGroupRecent = 1,
    kGroupToday = 2,      // d == 0
    kGroupYesterday = 3,  // d == 1
    kGroupThisWeek = 4,   // |d| <= weekday
    kGroupImport = 5,
    kGroupImporting = 6,
    kGroupQueued = 7,
    kGroupScheduled = 8,
    kGroupFailed = 9
};

inline bool IsNoteImage(int image) { return image == kImgLinkNote || image == kImgStoredNote; }
inline bool IsCategoryImage(int image) { return image >= kImgRoot && image <= kImgCategoryOpen; }

}  // namespace tessely
