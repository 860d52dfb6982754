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
constexpr int kAbout = 57664;
constexpr int kExit = 57665;
constexpr int kShowMainWindow = 33007;
constexpr int kOptions = 33006;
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

// Every number above, so that one defined twice is a compile error.
inline constexpr std::array kAll = {kNewNotebook,
                                    kOpenNotebook,
                                    kCloseNotebook,
                                    kSaveNotebook,
                                    kSaveNotebookAs,
                                    kAbout,
                                    kExit,
                                    kShowMainWindow,
                                    kOptions,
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
                                    kOffline};

constexpr bool AllDistinct() {
    auto ids = kAll;
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}
static_assert(AllDistinct(), "a command number is defined twice");

}  // namespace tessely::cmd
