#pragma once
// Command numbers of menus, toolbars and keys. A command's menu text is the language
// text of the same number.

namespace tessely::cmd {

constexpr int kCataNew = 32776;
constexpr int kItemDelete = 32777;
constexpr int kNoteNew = 32778;
constexpr int kItemRename = 32779;
constexpr int kNoteImport = 32780;
constexpr int kNotePrint = 32813;
constexpr int kItemCopy = 33000;
constexpr int kItemCut = 33002;
constexpr int kItemPaste = 33003;
constexpr int kBookProtect = 33004;
constexpr int kBookUnlock = 33005;
constexpr int kNoteMail = 33008;
constexpr int kNoteSaveAs = 33009;
constexpr int kNoteProperties = 33083;
constexpr int kCataEmpty = 33094;
constexpr int kImportLater = 33095;
constexpr int kImportNow = 33096;
constexpr int kImportCancel = 33097;
constexpr int kImportAllLater = 33098;
constexpr int kImportAllNow = 33099;
constexpr int kImportCancelAll = 33100;
constexpr int kImportDeleteAll = 33101;
constexpr int kNoteBrowse = 33120;
constexpr int kNoteEdit = 33121;
constexpr int kBookProperties = 33122;
constexpr int kGoBack = 33124;
constexpr int kGoForward = 33125;
constexpr int kGoNextNote = 33126;
constexpr int kGoPrevNote = 33127;
constexpr int kNoteReimport = 33128;
constexpr int kNoteShowSource = 33129;
constexpr int kQuickImport = 33140;
constexpr int kCataResort = 33148;
constexpr int kExportToFolder = 33151;
constexpr int kNoteOpenExternal = 33154;

}  // namespace tessely::cmd
