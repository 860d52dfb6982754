#pragma once
// The category tree of a notebook window: the category hierarchy with its notes, the
// recent-notes group with its date groups and the import group with one group per
// import state. Its selection decides what the window's right pane shows.

#include <QTreeWidget>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "model/DocumentViews.h"
#include "views/CataTreeItem.h"
#include "views/CategoryTreeOps.h"
#include "views/MoveChecks.h"
#include "views/ObjectMoves.h"
#include "views/TreeDropMarker.h"
#include "views/TreeItemIndex.h"
#include "views/TreeLabelEdit.h"

class QMenu;

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;
class CTesselyDoc;
class NotebookWindowOps;
class TreeCommandState;

class CNoteCataView : public QTreeWidget, public TreeViewLink, public CategoryTreeOps {
    Q_OBJECT

public:
    // What a finished label edit is for.
    enum EditMode {
        kEditNewNote = TreeLabelEdit::kNewNote,
        kEditNewCategory = TreeLabelEdit::kNewCategory,
        kEditRename = TreeLabelEdit::kRename,
        kEditIdle = TreeLabelEdit::kIdle
    };
    // How a finished label edit ended.
    enum class EditResult { Accepted, Reopened, Refused, Removed };

    // Item roles: the object (CNoteItem*, null for groups), the image index
    // (views/TreeItemKinds.h; categories answer 1 or 2 by their expanded state) and the
    // group code of a fixed group.
    static constexpr int kObjectRole = CataTreeItem::kObjectRole;
    static constexpr int kImageRole = CataTreeItem::kImageRole;
    static constexpr int kGroupRole = CataTreeItem::kGroupRole;
    // The notebook reader refuses categories nested deeper than this.
    static constexpr int kMaxCategoryDepth = MoveChecks::kMaxCategoryDepth;
    static constexpr const char* kDragMimeType = "application/x-tessely-objects";

    CNoteCataView(CTesselyDoc& doc, NotebookWindowOps& window, QWidget* parent = nullptr);
    ~CNoteCataView() override;

    CTesselyDoc& Document() const { return m_doc; }
    // The clock the date groups use; the system clock unless a test sets another.
    void SetClock(std::function<std::time_t()> now);

    // Clears and builds the whole tree; selects and expands the root.
    void RebuildTree();
    // Inserts an item for a filed object, with everything below a category, as last
    // child of parent (null: the item of the object's parent category). Renumbers the
    // parent and marks the notebook modified. Returns the new item.
    QTreeWidgetItem* InsertCategoryItem(QTreeWidgetItem* parent, CNoteCata* category);
    QTreeWidgetItem* InsertNoteItem(QTreeWidgetItem* parent, CNote* note);
    // The object's item in the category hierarchy, or null.
    QTreeWidgetItem* FindCategoryItem(const CNoteCata* category) const;
    QTreeWidgetItem* FindNoteItem(const CNote* note) const;
    QTreeWidgetItem* RootItem() const { return m_items.Root(); }
    // The item of a fixed group by its group code, or null.
    QTreeWidgetItem* GroupItem(int groupCode) const;

    // Puts the note under the import-state group of its state, or under none.
    void RefreshImportState(CNote* note);
    // Deletes note without a question, or with note null, every note of the import list
    // in state.
    void DeleteByImportState(CNote* note, int state);

    // Selects the object's item (found in the hierarchy, or among the selected item and
    // its children when underSelection is set). Without notify the window is not told.
    bool SelectNote(CNoteItem* object, bool notify, bool underSelection);
    bool SelectChildItem(CNoteItem* object, bool notify);
    bool SelectNoteById(std::uint32_t id);
    // Next or previous note item in tree order from the selected item; false when none.
    bool SelectAdjacentNote(bool forward);
    // The selected item's object and image index (-1 without a selection).
    CNoteItem* SelectedObject() const;
    int SelectedImage() const;
    // Items the note list keeps in step with its own changes.
    void DeleteChildItem(CNoteItem* object);
    void RelabelChildItem(CNoteItem* object);

    // Commands act on the context item when one is set, else on the selected item.
    // Execute is false when the tree does not handle the command.
    bool Execute(int commandId);
    bool IsCommandEnabled(int commandId) const;
    void SetContextItem(QTreeWidgetItem* item) { m_contextItem = item; }
    // The context menu for an item, with each command enabled as the item allows.
    QMenu* CreateContextMenu(QTreeWidgetItem* item, QWidget* parent);
    bool IsMenuCommandEnabled(int commandId, const QTreeWidgetItem* item) const;

    // Label editing. Begin refuses what may not be renamed; Finish is what the editor
    // does when it closes (cancelled: the item's current label stands).
    EditMode LabelEditMode() const { return static_cast<EditMode>(m_edit.CurrentMode()); }
    bool BeginLabelEdit(QTreeWidgetItem* item);
    EditResult FinishLabelEdit(QTreeWidgetItem* item, const QString& text, bool cancelled);

    // Drops the objects of the current drag (AppDragSet()) on target: into a category
    // or the root, or after target under its parent. True when anything moved.
    bool DropOn(QTreeWidgetItem* target, bool into);

    // TreeViewLink.
    void DropNoteItems(CNote* note, bool withHierarchyItem) override;
    void RemoveCategoryItems(CNoteCata* category) override;
    CNoteCata* CurrentTargetCategory() override;

    // CategoryTreeOps.
    void InsertCategoryItem(CNoteCata* category) override;
    void InsertNoteItem(CNote* note) override;
    void RelabelItems(CNoteItem* object) override;
    bool DeleteNote(CNote* note, bool confirm) override;
    bool DeleteCategory(CNoteCata* category, bool confirm) override;
    void DeleteByImportState(int state) override;
    void SelectObject(CNoteItem* object, bool notify) override;
    void SelectGroup(int groupCode) override;
    bool DropDraggedInto(CNoteCata* category) override;

    static CNoteItem* ObjectOf(const QTreeWidgetItem* item);
    // The image index as stored: 1 for every category.
    static int StoredImageOf(const QTreeWidgetItem* item);
    // The image index as shown: 1 or 2 for a category by its expanded state.
    static int ImageOf(const QTreeWidgetItem* item);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTreeWidgetItem* FindObjectItem(CNoteItem* object) const;
    void ShowItem(QTreeWidgetItem* item);
    void Renumber(QTreeWidgetItem* categoryItem);
    void ShowCounts(const CNoteCata& category);
    bool InHierarchy(const QTreeWidgetItem* item) const { return m_items.InHierarchy(item); }
    QTreeWidgetItem* CommandItem() const;
    TreeCommandState CommandStateOf(const QTreeWidgetItem* item) const;
    CNoteCata* TargetCategoryOf(const QTreeWidgetItem* item) const;
    bool WriteProtected() const;
    bool RefuseWhenProtected();
    bool Ask(int text, const std::string& name);
    void ShowNoteInWindow(CNote* note);
    void StartQueuedImports();
    void RefreshImportList();
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    void TellSelectionAfter(QTreeWidgetItem* before);
    bool RunCommand(int commandId, QTreeWidgetItem* item);
    void StartNewItem(QTreeWidgetItem* item, bool category);
    bool DeleteItemOf(QTreeWidgetItem* item);
    void EmptyCategoryOf(QTreeWidgetItem* item);
    bool PasteInto(QTreeWidgetItem* item, CNoteCata& category);
    bool RunImportCommand(int commandId, QTreeWidgetItem* item);
    void DeleteTreeItem(QTreeWidgetItem* item);
    void ReopenEdit(QTreeWidgetItem* item);
    EditResult FileNewItem(QTreeWidgetItem* item, EditMode mode, const QString& label,
                           bool cancelled);
    EditResult RenameObject(CNoteItem* object, const QString& label, bool cancelled);
    TreeInsertHooks PlacementHooks(std::vector<QTreeWidgetItem*>* touched);
    void PlaceObjectItem(CNoteItem& object, std::vector<QTreeWidgetItem*>* touched);
    void AfterMove(const std::vector<QTreeWidgetItem*>& touched, CNoteItem* keepSelected);
    bool DropObjects(CNoteCata& destination, CNoteItem* anchor);
    void UpdateDropMarker(const QPoint& pos);
    void ClearDropMarker();

    CTesselyDoc& m_doc;
    NotebookWindowOps& m_window;
    TreeItemIndex m_items;

    QTreeWidgetItem* m_contextItem = nullptr;
    QTreeWidgetItem* m_lastSelected = nullptr;
    bool m_quietSelection = false;

    TreeLabelEdit m_edit;
    TreeDropMarker m_dropMarker;
};

}  // namespace tessely
