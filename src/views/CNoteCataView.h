#pragma once
// The category tree of a notebook window: what its commands, label edits and drops do to
// the notebook. What it shows and how it behaves as a widget is CataTreeWidget's.

#include <string>
#include <vector>

#include "views/CataTreeWidget.h"
#include "views/ObjectMoves.h"

namespace tessely {

class TreeCommandState;

class CNoteCataView : public CataTreeWidget {
    Q_OBJECT

public:
    CNoteCataView(CTesselyDoc& doc, NotebookWindowOps& window, QWidget* parent = nullptr);

    // Deletes note without a question, or with note null, every note of the import list
    // in state.
    void DeleteByImportState(CNote* note, int state);

    // Commands act on the context item when one is set, else on the selected item.
    // Execute is false when the tree does not handle the command.
    bool Execute(int commandId) override;
    bool IsCommandEnabled(int commandId) const;
    // The context menu for an item, with each command enabled as the item allows.
    QMenu* CreateContextMenu(QTreeWidgetItem* item, QWidget* parent) override;
    bool IsMenuCommandEnabled(int commandId, const QTreeWidgetItem* item) const;

    // What the editor does when it closes (cancelled: the item's current label stands).
    EditResult FinishLabelEdit(QTreeWidgetItem* item, const QString& text, bool cancelled) override;

    // Drops the objects of the current drag (the context's DragSet) on target: into a category
    // or the root, or after target under its parent. True when anything moved.
    bool DropOn(QTreeWidgetItem* target, bool into) override;

    // CategoryTreeOps: what the tree does.
    bool DeleteNote(CNote* note, bool confirm) override;
    bool DeleteCategory(CNoteCata* category, bool confirm) override;
    void DeleteByImportState(int state) override;
    bool DropDraggedInto(CNoteCata* category) override;

private:
    TreeCommandState CommandStateOf(const QTreeWidgetItem* item) const;
    bool RefuseWhenProtected();
    bool Ask(int text, const std::string& name);
    void StartQueuedImports();
    bool RunCommand(int commandId, QTreeWidgetItem* item);
    void StartNewItem(QTreeWidgetItem* item, bool category);
    bool DeleteItemOf(QTreeWidgetItem* item);
    void EmptyCategoryOf(QTreeWidgetItem* item);
    bool PasteInto(QTreeWidgetItem* item, CNoteCata& category);
    bool RunImportCommand(int commandId, QTreeWidgetItem* item);
    EditResult FileNewItem(QTreeWidgetItem* item, EditMode mode, const QString& label,
                           bool cancelled);
    EditResult RenameObject(CNoteItem* object, const QString& label, bool cancelled);
    TreeInsertHooks PlacementHooks(std::vector<QTreeWidgetItem*>* touched);
    void PlaceObjectItem(CNoteItem& object, std::vector<QTreeWidgetItem*>* touched);
    void AfterMove(const std::vector<QTreeWidgetItem*>& touched, CNoteItem* keepSelected);
    bool DropObjects(CNoteCata& destination, CNoteItem* anchor);
};

}  // namespace tessely
