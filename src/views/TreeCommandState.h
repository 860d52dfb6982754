#pragma once
// Which commands of the category tree an item allows, in the menu bar and toolbar and in
// its context menu, and what write protection leaves of them. Decided from what the item
// is (its stored image index and its parent's), so it needs no widget.

#include <span>

namespace tessely {

class TreeCommandState {
public:
    // What the tree knows of the item a command is for.
    struct Item {
        int image = -1;            // stored image index (views/TreeItemKinds.h); -1: none
        int parentImage = -1;      // the parent item's; -1 for a top-level item
        bool inHierarchy = false;  // under the notebook's root, not under a group
        bool hasSource = false;    // a stored note that keeps its source address
        // A link note whose file the note view cannot show (it offers the desktop's program).
        bool unshownLink = false;
    };

    // What a command does when it runs in a write-protected notebook.
    enum class Protection { Allowed, Ignored, Refused };

    TreeCommandState(const Item& item, bool clipboardFilled, bool writeProtected);

    // Menu-bar and toolbar state of the command's item.
    bool IsEnabled(int commandId) const;
    // The item's context-menu state of the command.
    bool IsMenuEnabled(int commandId) const;

    // Whether the tree handles the command at all.
    static bool Handles(int commandId);
    // Allowed: runs as usual; Ignored: does nothing; Refused: says the notebook is
    // write-protected and does nothing.
    static Protection UnderProtection(int commandId);
    // The context menu's commands in order; 0 separates two sections.
    static std::span<const int> MenuLayout();

private:
    bool IsObject() const;
    bool IsCategory() const;
    bool IsNote() const;

    Item m_item;
    bool m_clipboardFilled;
    bool m_writeProtected;
};

}  // namespace tessely
