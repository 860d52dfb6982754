#pragma once
// What the category tree's label edits do to the notebook: a new item waits for its name
// and files its note or category under it (NewObjectFiling), an existing one is renamed.
// The tree widget holds one and hands it every edit that ends.

class QString;
class QTreeWidgetItem;

namespace tessely {

class CNoteCataView;
class CNoteItem;

class TreeLabelEdits {
public:
    // How a finished label edit ended.
    enum class Result { Accepted, Reopened, Refused, Removed };

    explicit TreeLabelEdits(CNoteCataView& tree) : m_tree(tree) {}
    TreeLabelEdits(const TreeLabelEdits&) = delete;
    TreeLabelEdits& operator=(const TreeLabelEdits&) = delete;

    // Adds a new note or category item where item files new objects, and opens its
    // label editor.
    void StartNew(QTreeWidgetItem* item, bool category);
    // Opens the label editor on item to rename its object.
    void StartRename(QTreeWidgetItem* item);
    // What the editor does when it closes (cancelled: the item's current label stands).
    Result Finish(QTreeWidgetItem* item, const QString& text, bool cancelled);

private:
    Result FileNewItem(QTreeWidgetItem* item, int mode, const QString& label, bool cancelled);
    Result RenameObject(CNoteItem* object, const QString& label, bool cancelled);

    CNoteCataView& m_tree;
};

}  // namespace tessely
