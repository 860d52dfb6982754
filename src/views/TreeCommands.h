#pragma once
// What the category tree's commands do to the notebook: new items, deleting, the
// clipboard, the import commands, showing and exporting notes. The tree widget holds one
// and hands it its commands; which command an item allows is TreeCommandState's.

#include <string>

class QMenu;
class QTreeWidgetItem;
class QWidget;

namespace tessely {

class CNote;
class CNoteCata;
class CNoteCataView;
class TreeCommandState;

class TreeCommands {
public:
    explicit TreeCommands(CNoteCataView& tree) : m_tree(tree) {}
    TreeCommands(const TreeCommands&) = delete;
    TreeCommands& operator=(const TreeCommands&) = delete;

    // Runs a command on the tree's command item; false when the tree does not handle it.
    bool Execute(int commandId);
    bool IsEnabled(int commandId) const;
    bool IsMenuEnabled(int commandId, const QTreeWidgetItem* item) const;
    // The context menu for item; its entries run on item.
    QMenu* CreateContextMenu(QTreeWidgetItem* item, QWidget* parent);

    // Deletes a note or category with everything kept of it; confirm asks first.
    bool DeleteNote(CNote* note, bool confirm);
    bool DeleteCategory(CNoteCata* category, bool confirm);
    // Deletes note without a question, or with note null, every note of the import list
    // in state.
    void DeleteByImportState(CNote* note, int state);

private:
    TreeCommandState StateOf(const QTreeWidgetItem* item) const;
    bool Ask(int text, const std::string& name);
    void StartQueuedImports();
    bool Run(int commandId, QTreeWidgetItem* item);
    bool DeleteItemOf(QTreeWidgetItem* item);
    void EmptyCategoryOf(QTreeWidgetItem* item);
    bool RunImportCommand(int commandId, QTreeWidgetItem* item);

    CNoteCataView& m_tree;
};

}  // namespace tessely
