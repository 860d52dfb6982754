#pragma once
// The category tree of a notebook window, as a widget: the category hierarchy with its
// notes, the recent-notes group with its date groups and the import group with one group
// per import state, the selection that decides what the window's right pane shows, the
// label editor and the drag marker. What its commands, label edits and drops do to the
// notebook is done by the parts it holds: TreeCommands, TreeLabelEdits and TreeMoves.

#include <QTreeWidget>
#include <cstdint>
#include <ctime>
#include <functional>

#include "model/DocumentViews.h"
#include "views/CataTreeItem.h"
#include "views/CategoryTreeOps.h"
#include "views/LabelEdit.h"
#include "views/MoveChecks.h"
#include "views/TreeCommands.h"
#include "views/TreeDropMarker.h"
#include "views/TreeItemIndex.h"
#include "views/TreeLabelEdits.h"
#include "views/TreeMoves.h"

class QMenu;

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;
class CTesselyDoc;
class NotebookWindowOps;

class CNoteCataView : public QTreeWidget, public TreeViewLink, public CategoryTreeOps {
    Q_OBJECT

public:
    // What a label edit is for.
    enum EditMode {
        kEditNewNote = LabelEdit::kNewNote,
        kEditNewCategory = LabelEdit::kNewCategory,
        kEditRename = LabelEdit::kRename,
        kEditIdle = LabelEdit::kIdle
    };
    using EditResult = TreeLabelEdits::Result;

    // Item roles: the object (CNoteItem*, null for groups), the image index
    // (views/TreeItemKinds.h; categories answer 1 or 2 by their expanded state) and the
    // group code of a fixed group.
    static constexpr int kObjectRole = CataTreeItem::kObjectRole;
    static constexpr int kImageRole = CataTreeItem::kImageRole;
    static constexpr int kGroupRole = CataTreeItem::kGroupRole;
    // The notebook reader refuses categories nested deeper than this.
    static constexpr int kMaxCategoryDepth = MoveChecks::kMaxCategoryDepth;

    CNoteCataView(CTesselyDoc& doc, NotebookWindowOps& window, QWidget* parent = nullptr);
    ~CNoteCataView() override;

    CTesselyDoc& Document() const { return m_doc; }
    NotebookWindowOps& Window() const { return m_window; }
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
    QTreeWidgetItem* FindObjectItem(CNoteItem* object) const;
    QTreeWidgetItem* RootItem() const { return m_items.Root(); }
    // The item of a fixed group by its group code, or null.
    QTreeWidgetItem* GroupItem(int groupCode) const;

    // Puts the note under the import-state group of its state, or under none.
    void RefreshImportState(CNote* note);
    // The same for every note of the import list.
    void RefreshImportList();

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
    bool Execute(int commandId) { return m_commands.Execute(commandId); }
    bool IsCommandEnabled(int commandId) const { return m_commands.IsEnabled(commandId); }
    void SetContextItem(QTreeWidgetItem* item) { m_contextItem = item; }
    // The context menu for an item, with each command enabled as the item allows.
    QMenu* CreateContextMenu(QTreeWidgetItem* item, QWidget* parent) {
        return m_commands.CreateContextMenu(item, parent);
    }
    bool IsMenuCommandEnabled(int commandId, const QTreeWidgetItem* item) const {
        return m_commands.IsMenuEnabled(commandId, item);
    }
    // Deletes note without a question, or with note null, every note of the import list
    // in state.
    void DeleteByImportState(CNote* note, int state) {
        m_commands.DeleteByImportState(note, state);
    }

    // Label editing. Begin refuses what may not be renamed; Finish is what the editor
    // does when it closes (cancelled: the item's current label stands).
    EditMode LabelEditMode() const { return static_cast<EditMode>(m_edit.CurrentMode()); }
    bool BeginLabelEdit(QTreeWidgetItem* item);
    EditResult FinishLabelEdit(QTreeWidgetItem* item, const QString& text, bool cancelled) {
        return m_labelEdits.Finish(item, text, cancelled);
    }

    // Drops the objects of the current drag (the context's DragSet) on target: into a
    // category or the root, or after target under its parent. True when anything moved.
    bool DropOn(QTreeWidgetItem* target, bool into) { return m_moves.DropOn(target, into); }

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
    void SelectChildObject(CNoteItem* object) override;
    // CategoryTreeOps: what the tree does.
    bool DeleteNote(CNote* note, bool confirm) override {
        return m_commands.DeleteNote(note, confirm);
    }
    bool DeleteCategory(CNoteCata* category, bool confirm) override {
        return m_commands.DeleteCategory(category, confirm);
    }
    void DeleteByImportState(int state) override { DeleteByImportState(nullptr, state); }
    bool DropDraggedInto(CNoteCata* category) override;

    static CNoteItem* ObjectOf(const QTreeWidgetItem* item);
    // The image index as stored: 1 for every category.
    static int StoredImageOf(const QTreeWidgetItem* item);
    // The image index as shown: 1 or 2 for a category by its expanded state.
    static int ImageOf(const QTreeWidgetItem* item);

    // --- What the tree's parts use ---------------------------------------------------

    // Selection changes made by the tree's own bookkeeping are not the user's.
    class QuietSelection {
    public:
        explicit QuietSelection(CNoteCataView& tree);
        ~QuietSelection();
        QuietSelection(const QuietSelection&) = delete;
        QuietSelection& operator=(const QuietSelection&) = delete;

    private:
        bool& m_flag;
        bool m_old;
    };

    TreeItemIndex& Items() { return m_items; }
    LabelEdit& Edit() { return m_edit; }
    TreeLabelEdits& LabelEdits() { return m_labelEdits; }
    TreeMoves& Moves() { return m_moves; }
    bool InHierarchy(const QTreeWidgetItem* item) const { return m_items.InHierarchy(item); }
    // The context item, else the selected item.
    QTreeWidgetItem* CommandItem() const;
    // Where the context-menu key opens the menu of item: the bottom right of its label.
    QPoint LabelBottomRight(QTreeWidgetItem* item) const;
    // The category a new object goes into from item, or null.
    CNoteCata* TargetCategoryOf(const QTreeWidgetItem* item) const;
    bool WriteProtected() const;
    // Says so when the notebook is write-protected.
    bool RefuseWhenProtected();
    // Shows note in the window the way it is configured to (null: no note).
    void ShowNoteInWindow(CNote* note);
    void Renumber(QTreeWidgetItem* categoryItem);
    void ShowCounts(const CNoteCata& category);
    // Deletes item and everything below it, forgetting every reference to them.
    void DeleteTreeItem(QTreeWidgetItem* item);
    // Tells the window once where a quiet change left the selection.
    void TellSelectionAfter(QTreeWidgetItem* before);
    // Takes the current item as seen, without telling the window.
    void AcceptSelection() { m_lastSelected = currentItem(); }
    // Makes item current and scrolls it into view.
    void ShowItem(QTreeWidgetItem* item);
    // Opens the label editor on item again once the closing editor is gone.
    void ReopenEdit(QTreeWidgetItem* item);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    bool MayEditLabel(const QTreeWidgetItem* item) const;
    void UpdateDropMarker(const QPoint& pos);
    void ClearDropMarker();

    CTesselyDoc& m_doc;
    NotebookWindowOps& m_window;
    TreeItemIndex m_items;
    QTreeWidgetItem* m_contextItem = nullptr;
    QTreeWidgetItem* m_lastSelected = nullptr;
    LabelEdit m_edit;
    bool m_quietSelection = false;
    TreeDropMarker m_dropMarker;
    TreeCommands m_commands{*this};
    TreeLabelEdits m_labelEdits{*this};
    TreeMoves m_moves{*this};
};

}  // namespace tessely
