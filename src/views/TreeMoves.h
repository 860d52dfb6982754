#pragma once
// What drops and pastes on the category tree do to the notebook: the objects move (or
// are copied) into a category, their items follow them, and the tree keeps its selection.
// The tree widget holds one.

#include <vector>

#include "views/ObjectMoves.h"

class QTreeWidgetItem;

namespace tessely {

class CNoteCata;
class CNoteCataView;
class CNoteItem;

class TreeMoves {
public:
    explicit TreeMoves(CNoteCataView& tree) : m_tree(tree) {}
    TreeMoves(const TreeMoves&) = delete;
    TreeMoves& operator=(const TreeMoves&) = delete;

    // Drops the objects of the current drag on target: into a category or the root, or
    // after target under its parent. True when anything moved.
    bool DropOn(QTreeWidgetItem* target, bool into);
    // Pastes the clipboard into category, whose item is item. True when anything was filed.
    bool PasteInto(QTreeWidgetItem* item, CNoteCata& category);

private:
    TreeInsertHooks PlacementHooks(std::vector<QTreeWidgetItem*>* touched);
    void PlaceObjectItem(CNoteItem& object, std::vector<QTreeWidgetItem*>* touched);
    void AfterMove(const std::vector<QTreeWidgetItem*>& touched, CNoteItem* keepSelected);
    bool DropObjects(CNoteCata& destination, CNoteItem* anchor);

    CNoteCataView& m_tree;
};

}  // namespace tessely
