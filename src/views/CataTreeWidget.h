#pragma once
// What the category tree of a notebook window shows and how it behaves as a widget: the
// category hierarchy with its notes, the recent-notes group with its date groups and the
// import group with one group per import state, the selection that decides what the
// window's right pane shows, the label editor and the drag marker. What commands, label
// edits and drops do to the notebook is CNoteCataView's.

#include <QTreeWidget>
#include <cstdint>
#include <ctime>
#include <functional>

#include "model/DocumentViews.h"
#include "views/CataTreeItem.h"
#include "views/CategoryTreeOps.h"
#include "views/MoveChecks.h"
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

class CataTreeWidget : public QTreeWidget, public TreeViewLink, public CategoryTreeOps {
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

    CataTreeWidget(CTesselyDoc& doc, NotebookWindowOps& window, QWidget* parent);
    ~CataTreeWidget() override;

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
    virtual bool Execute(int commandId) = 0;
    void SetContextItem(QTreeWidgetItem* item) { m_contextItem = item; }
    // The context menu for an item, with each command enabled as the item allows.
    virtual QMenu* CreateContextMenu(QTreeWidgetItem* item, QWidget* parent) = 0;

    // Label editing. Begin refuses what may not be renamed; Finish is what the editor
    // does when it closes (cancelled: the item's current label stands).
    EditMode LabelEditMode() const { return static_cast<EditMode>(m_edit.CurrentMode()); }
    bool BeginLabelEdit(QTreeWidgetItem* item);
    virtual EditResult FinishLabelEdit(QTreeWidgetItem* item, const QString& text,
                                       bool cancelled) = 0;

    // Drops the objects of the current drag (the context's DragSet) on target: into a category
    // or the root, or after target under its parent. True when anything moved.
    virtual bool DropOn(QTreeWidgetItem* target, bool into) = 0;

    // TreeViewLink.
    void DropNoteItems(CNote* note, bool withHierarchyItem) override;
    void RemoveCategoryItems(CNoteCata* category) override;
    CNoteCata* CurrentTargetCategory() override;

    // CategoryTreeOps: what the tree shows.
    void InsertCategoryItem(CNoteCata* category) override;
    void InsertNoteItem(CNote* note) override;
    void RelabelItems(CNoteItem* object) override;
    void SelectObject(CNoteItem* object, bool notify) override;
    void SelectGroup(int groupCode) override;

    static CNoteItem* ObjectOf(const QTreeWidgetItem* item);
    // The image index as stored: 1 for every category.
    static int StoredImageOf(const QTreeWidgetItem* item);
    // The image index as shown: 1 or 2 for a category by its expanded state.
    static int ImageOf(const QTreeWidgetItem* item);

protected:
    // Selection changes made by the tree's own bookkeeping are not the user's.
    class QuietSelection {
    public:
        explicit QuietSelection(CataTreeWidget& tree);
        ~QuietSelection();
        QuietSelection(const QuietSelection&) = delete;
        QuietSelection& operator=(const QuietSelection&) = delete;

    private:
        bool& m_flag;
        bool m_old;
    };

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

    QTreeWidgetItem* FindObjectItem(CNoteItem* object) const;
    // Makes item current and scrolls it into view.
    void ShowItem(QTreeWidgetItem* item);
    void Renumber(QTreeWidgetItem* categoryItem);
    void ShowCounts(const CNoteCata& category);
    bool InHierarchy(const QTreeWidgetItem* item) const { return m_items.InHierarchy(item); }
    QTreeWidgetItem* CommandItem() const;
    // The category a new object goes into from item, or null.
    CNoteCata* TargetCategoryOf(const QTreeWidgetItem* item) const;
    bool WriteProtected() const;
    // Shows note in the window the way it is configured to (null: no note).
    void ShowNoteInWindow(CNote* note);
    void RefreshImportList();
    void TellSelectionAfter(QTreeWidgetItem* before);
    // Deletes item and everything below it, forgetting every reference to them.
    void DeleteTreeItem(QTreeWidgetItem* item);
    // Opens the label editor on item again once the closing editor is gone.
    void ReopenEdit(QTreeWidgetItem* item);
    void ClearDropMarker();

    CTesselyDoc& m_doc;
    NotebookWindowOps& m_window;
    TreeItemIndex m_items;
    QTreeWidgetItem* m_contextItem = nullptr;
    QTreeWidgetItem* m_lastSelected = nullptr;
    TreeLabelEdit m_edit;

private:
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    bool MayEditLabel(const QTreeWidgetItem* item) const;
    void UpdateDropMarker(const QPoint& pos);

    bool m_quietSelection = false;
    TreeDropMarker m_dropMarker;
};

}  // namespace tessely
