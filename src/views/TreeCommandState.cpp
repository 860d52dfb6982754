/*
 * Decides, from a copied Item and two flags, whether a tree command is enabled in the menu bar and
 * toolbar (IsEnabled) or in the context menu (IsMenuEnabled). Its static members also say which
 * commands the tree handles, how each behaves in a write-protected notebook and in what order the
 * context menu lists them. Most tests compare stored image indexes against ranges of kImg
 * constants, so they depend on the order of those constants. It holds no widget, so TreeCommands
 * builds a fresh one for each query.
 */
#include "views/TreeCommandState.h"

#include <algorithm>
#include <iterator>

#include "views/CommandIds.h"
#include "views/TreeItemKinds.h"

namespace tessely {

using namespace cmd;

TreeCommandState::TreeCommandState(const Item& item, bool clipboardFilled, bool writeProtected)
    : m_item(item), m_clipboardFilled(clipboardFilled), m_writeProtected(writeProtected) {}

// A range test: every image from kImgCategory to kImgStoredNote counts as a category or note
// object.
bool TreeCommandState::IsObject() const {
    return m_item.image >= kImgCategory && m_item.image <= kImgStoredNote;
}
bool TreeCommandState::IsCategory() const { return IsCategoryImage(m_item.image); }
bool TreeCommandState::IsNote() const { return IsNoteImage(m_item.image); }

// A missing item (image -1) disables everything, even commands that would otherwise return true,
// such as kNoteImport and the moves to the next or previous note.
bool TreeCommandState::IsEnabled(int id) const {
    const int image = m_item.image;
    const int parent = m_item.parentImage;
    if (image < 0) return false;
    // Under write protection the bar and toolbar keep these four commands to their usual test;
    // every other command is disabled before the switch is reached.
    if (m_writeProtected && id != kNoteProperties && id != kNoteShowSource && id != kCataResort &&
        id != kNoteOpenExternal) {
        return false;
    }
    switch (id) {
        case kCataNew:
        case kCataEmpty: return IsCategory();
        case kItemDelete:
        case kItemRename: return IsObject();
        // A new note can go into a category, or beside a note that sits in the notebook's
        // hierarchy rather than in a group.
        case kNoteNew: return IsCategory() || (IsNote() && m_item.inHierarchy);
        case kNoteImport: return true;
        case kItemCopy:
        case kItemCut: return IsObject();
        case kItemPaste: return IsCategory() && m_clipboardFilled;
        case kNoteProperties: return IsNote();
        // The single-note import commands test the parent: a note in the queued or failed group
        // can be put off, and one in the failed or scheduled group can be imported now.
        case kImportLater: return parent == kImgQueuedGroup || parent == kImgFailedGroup;
        case kImportNow: return parent == kImgFailedGroup || parent == kImgScheduledGroup;
        case kImportCancel: return parent == kImgImportingGroup;
        case kImportAllLater: return image == kImgQueuedGroup || image == kImgFailedGroup;
        case kImportAllNow: return image == kImgFailedGroup || image == kImgScheduledGroup;
        case kImportCancelAll: return image == kImgImportingGroup;
        // Delete-all covers every group image from kImgImportingGroup to kImgScheduledGroup;
        // TreeCommands uses the same range as an offset into its table of import states.
        case kImportDeleteAll: return image >= kImgImportingGroup && image <= kImgScheduledGroup;
        case kNoteBrowse: return IsNote();
        case kNoteEdit: return image == kImgStoredNote;
        case kNoteOpenExternal:
            // A link note offers the outside program only when the note view cannot show its
            // target.
            return image == kImgStoredNote || (image == kImgLinkNote && m_item.unshownLink);
        case kNoteReimport: return IsNote();
        case kNoteShowSource: return image == kImgStoredNote && m_item.hasSource;
        case kCataResort:
            return image != kImgStoredNote && image != kImgRecentGroup && image != kImgImportGroup;
        case kExportToFolder: return image >= kImgRoot && image <= kImgStoredNote;
        case kGoNextNote:
        case kGoPrevNote: return true;
        default: return false;
    }
}

// Here write protection is tested command by command rather than up front, so reading commands
// such as Copy, Properties, Browse and Show source stay on in a protected notebook.
bool TreeCommandState::IsMenuEnabled(int id) const {
    const int image = m_item.image;
    const int parent = m_item.parentImage;
    if (image < 0) return false;
    const bool wp = m_writeProtected;
    switch (id) {
        case kCataNew:
        case kCataEmpty: return !wp && IsCategory();
        case kNoteNew:
        case kNoteImport:
            // Creating or importing is offered on anything from the root to a link note, and on a
            // stored note unless its parent is the date group.
            return !wp && ((image >= kImgRoot && image <= kImgLinkNote) ||
                           (image == kImgStoredNote && parent != kImgDateGroup));
        case kItemDelete:
        case kItemRename:
        case kItemCut: return !wp && IsObject();
        case kItemCopy: return IsObject();
        case kItemPaste: return !wp && IsCategory() && m_clipboardFilled;
        case kNoteProperties: return IsNote();
        case kImportLater: return parent == kImgQueuedGroup || parent == kImgFailedGroup;
        case kImportNow: return !wp && (parent == kImgFailedGroup || parent == kImgScheduledGroup);
        case kImportCancel: return parent == kImgImportingGroup;
        case kImportAllLater: return image == kImgQueuedGroup || image == kImgFailedGroup;
        case kImportAllNow: return !wp && (image == kImgFailedGroup || image == kImgScheduledGroup);
        case kImportCancelAll: return image == kImgImportingGroup;
        case kImportDeleteAll:
            return !wp && image >= kImgImportingGroup && image <= kImgScheduledGroup;
        case kNoteReimport:
        case kNoteEdit: return !wp && IsNote();
        case kNoteBrowse:
        case kNoteOpenExternal: return IsNote();
        // Unlike the bar's test, the context menu's Show source does not require hasSource.
        case kNoteShowSource: return image == kImgStoredNote;
        case kCataResort:
            return image != kImgStoredNote && image != kImgRecentGroup && image != kImgImportGroup;
        case kExportToFolder: return image >= kImgRoot && image <= kImgStoredNote;
        default: return false;
    }
}

// A linear search over 26 ids; kNoteImport and the next and previous moves are listed even though
// Run needs no item for them.
bool TreeCommandState::Handles(int id) {
    static constexpr int kHandled[] = {
        kCataNew,         kItemDelete,      kNoteNew,        kItemRename,       kNoteImport,
        kItemCopy,        kItemCut,         kItemPaste,      kNoteProperties,   kCataEmpty,
        kImportLater,     kImportNow,       kImportCancel,   kImportAllLater,   kImportAllNow,
        kImportCancelAll, kImportDeleteAll, kNoteBrowse,     kNoteEdit,         kNoteReimport,
        kNoteShowSource,  kCataResort,      kExportToFolder, kNoteOpenExternal, kGoNextNote,
        kGoPrevNote};
    return std::find(std::begin(kHandled), std::end(kHandled), id) != std::end(kHandled);
}

// Decides what Run does with a command in a write-protected notebook; any id not listed, unknown
// ones included, is Refused.
TreeCommandState::Protection TreeCommandState::UnderProtection(int id) {
    switch (id) {
        // Moving through the notes reads nothing and writes nothing.
        case kGoNextNote:
        case kGoPrevNote:
        case kNoteProperties:
        case kNoteBrowse:
        case kNoteShowSource:
        case kCataResort:
        case kItemCopy:
        case kExportToFolder: return Protection::Allowed;
        // Cut is dropped silently rather than refused with a message.
        case kItemCut: return Protection::Ignored;
        default: return Protection::Refused;
    }
}

// The array has static storage, so the returned span stays valid for the rest of the program; its
// ids are the ones IsMenuEnabled decides, and each 0 marks a separator.
std::span<const int> TreeCommandState::MenuLayout() {
    static constexpr int kLayout[] = {kCataNew,
                                      kCataEmpty,
                                      kNoteNew,
                                      kNoteImport,
                                      0,
                                      kItemDelete,
                                      kItemRename,
                                      0,
                                      kItemCut,
                                      kItemCopy,
                                      kItemPaste,
                                      0,
                                      kNoteProperties,
                                      0,
                                      kImportLater,
                                      kImportNow,
                                      kImportCancel,
                                      kImportAllLater,
                                      kImportAllNow,
                                      kImportCancelAll,
                                      kImportDeleteAll,
                                      0,
                                      kNoteReimport,
                                      kNoteEdit,
                                      kNoteBrowse,
                                      kNoteOpenExternal,
                                      kNoteShowSource,
                                      0,
                                      kCataResort,
                                      kExportToFolder};
    return kLayout;
}

}  // namespace tessely
