#pragma once
// What the note list's commands do: new items and renames (through the list's label
// edit), deleting, the clipboard, the import commands, showing, importing again and
// exporting the selected notes. The list widget holds one and hands it its commands;
// which command the selection allows is ListCommandState's.

class QMenu;
class QWidget;

namespace tessely {

class CCataListView;
class ListCommandState;

class ListCommands {
public:
    explicit ListCommands(CCataListView& list) : m_list(list) {}
    ListCommands(const ListCommands&) = delete;
    ListCommands& operator=(const ListCommands&) = delete;

    // Runs a command on the selection; false when the list does not handle it.
    bool Execute(int commandId);
    bool IsEnabled(int commandId) const;
    // The context menu, each entry enabled as for the selection, carrying its command.
    QMenu* CreateContextMenu(QWidget* parent) const;

private:
    ListCommandState State() const;
    void Run(int commandId);
    void DeleteSelection();
    void CopySelection(bool cut);
    void Paste();
    void RunImportCommand(int commandId);
    void ShowSelectedNote(int commandId);

    CCataListView& m_list;
};

}  // namespace tessely
