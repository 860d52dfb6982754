/*
 * Defines each command number as a named int constant in tessely::cmd, grouped by the part of the
 * program it serves, plus fixed lists of related numbers for code that treats a group alike. The
 * bases of the editor's colour and style menus open ranges of consecutive numbers rather than
 * single commands. Two compile-time checks guard the set: AllDistinct sorts a copy of kAll and
 * fails on any repeat, and RangeFree fails when a number in kAll lands inside one of those menu
 * ranges. A number takes part in both checks only once it is listed in kAll.
 */
#pragma once
// Every command number of menus, toolbars and keys, each defined once here. A command's
// menu text is the language text of the same number. Handlers are registered by number
// with a CommandRegistry scope; nothing routes by ranges of numbers.

#include <algorithm>
#include <array>

namespace tessely::cmd {

// The application.
constexpr int kNewNotebook = 57600;
constexpr int kOpenNotebook = 57601;
constexpr int kCloseNotebook = 57602;
constexpr int kSaveNotebook = 57603;
constexpr int kSaveNotebookAs = 57604;
constexpr int kPrintSetup = 57606;
constexpr int kAbout = 57664;
constexpr int kExit = 57665;
constexpr int kShowMainWindow = 33007;
constexpr int kOptions = 33006;
constexpr int kFullScreen = 33014;
constexpr int kHelpContents = 33361;
constexpr int kHelpWindow = 33362;
// This number is far below the other application numbers, yet still under the background colour
// range that begins at 117, so RangeFree accepts it.
constexpr int kTipOfTheDay = 106;
constexpr int kDockAtScreenEdge = 33446;

// Categories, notes and the notebook.
constexpr int kCataNew = 32776;
constexpr int kItemDelete = 32777;
constexpr int kNoteNew = 32778;
constexpr int kItemRename = 32779;
constexpr int kNoteImport = 32780;
constexpr int kItemCopy = 33000;
// A clipboard number of the tree and list that no menu offers; the search results ignore it.
constexpr int kItemClipboardSpare = 33001;
constexpr int kItemCut = 33002;
constexpr int kItemPaste = 33003;
constexpr int kBookProtect = 33004;
constexpr int kBookUnlock = 33005;
constexpr int kNoteMail = 33008;
constexpr int kNoteSaveAs = 33009;
constexpr int kNoteProperties = 33083;
constexpr int kCataEmpty = 33094;
constexpr int kNoteBrowse = 33120;
constexpr int kNoteEdit = 33121;
constexpr int kBookProperties = 33122;
constexpr int kNoteReimport = 33128;
constexpr int kNoteShowSource = 33129;
constexpr int kQuickImport = 33140;
constexpr int kCataResort = 33148;
constexpr int kExportToFolder = 33151;
constexpr int kNoteLocate = 33153;
constexpr int kNoteOpenExternal = 33154;

// The import list.
constexpr int kImportLater = 33095;
constexpr int kImportNow = 33096;
constexpr int kImportCancel = 33097;
constexpr int kImportAllLater = 33098;
constexpr int kImportAllNow = 33099;
constexpr int kImportCancelAll = 33100;
constexpr int kImportDeleteAll = 33101;
// Deduced as std::array<int, 7>, which converts to std::span<const int>, the type MakeCommandMenu
// and CommandScope::AddEach take, so the list can be passed whole. Each member is also listed
// singly in kAll, so the list adds no numbers of its own.
inline constexpr std::array kImportCommands = {kImportLater,    kImportNow,    kImportCancel,
                                               kImportAllLater, kImportAllNow, kImportCancelAll,
                                               kImportDeleteAll};

// Going from note to note.
constexpr int kGoBack = 33124;
constexpr int kGoForward = 33125;
constexpr int kGoNextNote = 33126;
constexpr int kGoPrevNote = 33127;

// The page shown.
constexpr int kPrint = 32813;
constexpr int kFind = 32802;
constexpr int kCopy = 32804;
constexpr int kSelectAll = 32810;
constexpr int kStop = 33133;
constexpr int kRefresh = 33134;
constexpr int kTextLargest = 33135;
constexpr int kTextLarger = 33136;
constexpr int kTextMedium = 33137;
constexpr int kTextSmaller = 33138;
constexpr int kTextSmallest = 33139;
constexpr int kOffline = 33152;
// Largest to smallest, as the menu lists them.
inline constexpr std::array kTextSizes = {kTextLargest, kTextLarger, kTextMedium, kTextSmaller,
                                          kTextSmallest};

// The note editor.
constexpr int kEditCut = 32803;
constexpr int kEditPaste = 32805;
constexpr int kEditUndo = 32806;
constexpr int kEditRedo = 32807;
constexpr int kEditDelete = 32809;
constexpr int kFontDialog = 32811;
constexpr int kPrintDirect = 32815;
constexpr int kBold = 32821;
constexpr int kFontNameBox = 32823;
constexpr int kFontSizeBox = 32824;
constexpr int kItalic = 32825;
constexpr int kUnderline = 32826;
constexpr int kAlignCenter = 32827;
constexpr int kAlignLeft = 32828;
constexpr int kAlignRight = 32829;
constexpr int kBullets = 32831;
constexpr int kOutdent = 32832;
constexpr int kIndent = 32833;
constexpr int kNumbering = 32834;
constexpr int kHyperlink = 32836;
constexpr int kInsertTable = 32841;
constexpr int kInsertRow = 32846;
constexpr int kInsertColumn = 32847;
constexpr int kDeleteRows = 32848;
constexpr int kDeleteColumns = 32849;
constexpr int kMergeCells = 32850;
constexpr int kSplitCell = 32851;
constexpr int kInsertCell = 32852;
constexpr int kDeleteCells = 32853;
constexpr int kMakeAbsolute = 32854;
constexpr int kLockElement = 32855;
constexpr int kSendToBack = 32856;
constexpr int kBringToFront = 32857;
constexpr int kSendBackward = 32858;
constexpr int kBringForward = 32859;
constexpr int kBehindText = 32860;
constexpr int kAboveText = 32861;
constexpr int kConstrainDrag = 32862;
constexpr int kNudge = 32863;
constexpr int kAlignGrid = 32864;
constexpr int kInsertDate = 32868;
constexpr int kStyleMenu = 32943;
constexpr int kBackColourMenu = 32944;
constexpr int kTextColourDrop = 32945;
constexpr int kStyleDrop = 32946;
constexpr int kBackColourDialog = 33305;
// The text colour menu: the sixteen colours, then automatic.
constexpr int kTextColourFirst = 32888;
// Shared by the text and background ranges, so changing it resizes both, and RangeFree checks both
// again.
constexpr int kColourCount = 17;
// Paragraph formats by number in the format list.
constexpr int kStyleFirst = 32922;
constexpr int kMaxStyles = 21;
// The page background colour menu, in the text colour menu's order.
constexpr int kBackColourFirst = 117;
// A std::array<int, 8> of the table commands; like the other lists, it repeats numbers from kAll
// and is not itself checked.
inline constexpr std::array kTableCommands = {kInsertRow,     kInsertColumn, kDeleteRows,
                                              kDeleteColumns, kMergeCells,   kSplitCell,
                                              kInsertCell,    kDeleteCells};
// Nine positioning numbers; kNudge and kAlignGrid follow them in the editor group but are not in
// this list.
inline constexpr std::array kPositionCommands = {kMakeAbsolute, kLockElement,  kSendToBack,
                                                 kBringToFront, kSendBackward, kBringForward,
                                                 kBehindText,   kAboveText,    kConstrainDrag};

// Every number above, so that one defined twice is a compile error.
inline constexpr std::array kAll = {kNewNotebook,
                                    kOpenNotebook,
                                    kCloseNotebook,
                                    kSaveNotebook,
                                    kSaveNotebookAs,
                                    kPrintSetup,
                                    kAbout,
                                    kExit,
                                    kShowMainWindow,
                                    kOptions,
                                    kFullScreen,
                                    kHelpContents,
                                    kHelpWindow,
                                    kTipOfTheDay,
                                    kDockAtScreenEdge,
                                    kCataNew,
                                    kItemDelete,
                                    kNoteNew,
                                    kItemRename,
                                    kNoteImport,
                                    kItemCopy,
                                    kItemCut,
                                    kItemPaste,
                                    kBookProtect,
                                    kBookUnlock,
                                    kNoteMail,
                                    kNoteSaveAs,
                                    kNoteProperties,
                                    kCataEmpty,
                                    kNoteBrowse,
                                    kNoteEdit,
                                    kBookProperties,
                                    kNoteReimport,
                                    kNoteShowSource,
                                    kQuickImport,
                                    kCataResort,
                                    kExportToFolder,
                                    kNoteLocate,
                                    kNoteOpenExternal,
                                    kImportLater,
                                    kImportNow,
                                    kImportCancel,
                                    kImportAllLater,
                                    kImportAllNow,
                                    kImportCancelAll,
                                    kImportDeleteAll,
                                    kGoBack,
                                    kGoForward,
                                    kGoNextNote,
                                    kGoPrevNote,
                                    kPrint,
                                    kFind,
                                    kCopy,
                                    kSelectAll,
                                    kStop,
                                    kRefresh,
                                    kTextLargest,
                                    kTextLarger,
                                    kTextMedium,
                                    kTextSmaller,
                                    kTextSmallest,
                                    kOffline,
                                    kEditCut,
                                    kEditPaste,
                                    kEditUndo,
                                    kEditRedo,
                                    kEditDelete,
                                    kFontDialog,
                                    kPrintDirect,
                                    kBold,
                                    kFontNameBox,
                                    kFontSizeBox,
                                    kItalic,
                                    kUnderline,
                                    kAlignCenter,
                                    kAlignLeft,
                                    kAlignRight,
                                    kBullets,
                                    kOutdent,
                                    kIndent,
                                    kNumbering,
                                    kHyperlink,
                                    kInsertTable,
                                    kInsertRow,
                                    kInsertColumn,
                                    kDeleteRows,
                                    kDeleteColumns,
                                    kMergeCells,
                                    kSplitCell,
                                    kInsertCell,
                                    kDeleteCells,
                                    kMakeAbsolute,
                                    kLockElement,
                                    kSendToBack,
                                    kBringToFront,
                                    kSendBackward,
                                    kBringForward,
                                    kBehindText,
                                    kAboveText,
                                    kConstrainDrag,
                                    kNudge,
                                    kAlignGrid,
                                    kInsertDate,
                                    kStyleMenu,
                                    kBackColourMenu,
                                    kTextColourDrop,
                                    kStyleDrop,
                                    kBackColourDialog};

// A compile-time check that no number in kAll repeats. Example: if kItemCut were also 33000, the
// sorted copy would hold 33000 twice side by side, adjacent_find would stop there and the function
// would return false.
constexpr bool AllDistinct() {
    // A copy, because kAll is const and sorting works in place.
    auto ids = kAll;
    // std::sort is constexpr only from C++20, so this check needs that standard.
    std::sort(ids.begin(), ids.end());
    // After sorting, any repeat is a pair of equal neighbours; end() means none was found.
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}
// Fails the build, not the run, when a number repeats.
static_assert(AllDistinct(), "a command number is defined twice");
// The numbered ranges of the editor's colour and style menus stay clear of the rest.
constexpr bool RangeFree(int first, int count) {
    for (int id : kAll) {
        // Example: first 32922 with count 21 rejects 32922 to 32942 and accepts 32943.
        if (id >= first && id < first + count) return false;
    }
    return true;
}
// Each range is checked only against kAll, not against the other ranges, so keep the three apart
// by hand when moving a base; with these values 117–133, 32888–32904 and 32922–32942 do not meet.
static_assert(RangeFree(kTextColourFirst, kColourCount) && RangeFree(kStyleFirst, kMaxStyles) &&
                  RangeFree(kBackColourFirst, kColourCount),
              "a command number falls in a menu's range");

}  // namespace tessely::cmd
