#pragma once
// Which commands of the note list are available, from a few facts about its listing and
// selection. Plain C++ so that the whole table can be checked without a widget.

#include <span>

namespace tessely {

class CNote;

class ListCommandState {
public:
    // What the states depend on, gathered by the list.
    struct Facts {
        bool writeProtected = false;
        bool categoryShown = false;  // a category is listed, not a group
        int listMode = 0;            // 0 while a category is listed, else the group code
        int selectedRows = 0;
        int singleImage = -1;               // the image of the single selected row, else -1
        bool firstIsObject = false;         // the first selected row shows a category or note
        const CNote* singleNote = nullptr;  // the note of the single selected row
        bool clipboardFilled = false;
    };

    explicit ListCommandState(const Facts& facts) : m_facts(facts) {}

    // Menus and toolbars while the list is the active view.
    bool IsCommandEnabled(int commandId) const;
    // The list's context menu, which goes by the selected row's image rather than its
    // note.
    bool IsMenuEntryEnabled(int commandId) const;

    // Whether the list runs a command at all.
    static bool Handles(int commandId);
    // Commands that run on a write-protected notebook, since they change nothing in it.
    static bool RunsWhileWriteProtected(int commandId);
    // The context menu's entries in order; 0 stands for a separator.
    static std::span<const int> MenuCommands();

private:
    bool GroupRows() const;

    Facts m_facts;
};

}  // namespace tessely
