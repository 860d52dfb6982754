#pragma once
// The note list: the right-hand pane of a notebook window while a category or a group
// is selected in the tree. It lists the sub-categories and notes of one category, the
// notes of a date or import-state group, or the rows of the recent and import groups.
// What its commands and label edits do to the notebook is done by the parts it holds:
// ListCommands and ListLabelEdits.

#include <QTreeWidget>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "model/DocumentViews.h"
#include "views/LabelEdit.h"
#include "views/ListCommands.h"
#include "views/ListLabelEdits.h"
#include "views/ListOrder.h"

class QMenu;
class QMimeData;

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;
class CTesselyDoc;
class CategoryTreeOps;
class NotebookWindowOps;

class CCataListView : public QTreeWidget, public ListViewLink, public DeletionListener {
    Q_OBJECT
public:
    enum SortTypes {
        kSortByPosition = ListOrder::kByPosition,
        kSortNameAscending = ListOrder::kNameAscending,
        kSortNameDescending = ListOrder::kNameDescending,
        kSortStateAscending = ListOrder::kStateAscending,
        kSortStateDescending = ListOrder::kStateDescending
    };
    enum LabelEditMode {
        kEditNewNote = LabelEdit::kNewNote,
        kEditNewCategory = LabelEdit::kNewCategory,
        kEditRename = LabelEdit::kRename,
        kEditIdle = LabelEdit::kIdle
    };

    // Registers itself with doc's deletion listeners, so that no row ever outlives its
    // object. The window registers it as the document's list view.
    CCataListView(CTesselyDoc& doc, NotebookWindowOps& window, CategoryTreeOps& tree,
                  QWidget* parent = nullptr);
    ~CCataListView() override;

    // Where the date groups take "now" from; the system clock unless set (tests).
    void SetClock(std::function<std::time_t()> now);

    // Sub-categories, then notes, in position order.
    void ShowCategory(CNoteCata* category);
    // The rows of a group (GroupCode of views/TreeItemKinds.h).
    void ShowGroup(int groupCode);
    // ListViewLink: the row showing item goes.
    void RemoveRow(CNoteItem* item) override;
    // Follows a note's new import state in the shown listing.
    void RefreshImportState(CNote* note);
    // Appends the objects of the selected rows in row order; true when any row is selected.
    bool CollectSelection(std::vector<CNoteItem*>& objects) const;

    CNoteCata* ShownCategory() const { return m_category; }
    // 0 while a category is shown, else the group code of the shown group.
    int ListMode() const { return m_mode; }
    int SortType() const { return m_sortType; }
    // Whether the rows show a sort by a column (with its arrow) rather than their own order.
    bool SortShown() const;
    int EditMode() const { return m_edit.CurrentMode(); }

    // As a click on a column header.
    void SortByColumn(int column);

    // Runs a command of the list; false when the list does not handle it.
    bool Execute(int commandId) { return m_commands.Execute(commandId); }
    // Command state for menus and toolbars while the list is the active view.
    bool IsCommandEnabled(int commandId) const { return m_commands.IsEnabled(commandId); }
    // The context menu, with each entry enabled as for the current selection. Entries
    // carry their command number as data; the caller runs the chosen one with Execute
    // once the menu is closed.
    QMenu* CreateContextMenu(QWidget* parent) { return m_commands.CreateContextMenu(parent); }

    // Row access by index, for the window and tests.
    CNoteItem* RowObject(int row) const;
    int RowImage(int row) const;
    int RowGroup(int row) const;
    // The row being edited in place, or -1.
    int EditedRow() const;
    // Ends the running in-place edit as the editor would: text is what was typed;
    // cancelled stands for Escape. False when the edit is refused (it may reopen).
    bool EndLabelEdit(const QString& text, bool cancelled) {
        return m_labelEdits.End(text, cancelled);
    }

    // DeletionListener.
    void BeforeDelete(const CNoteItem* item) override;
    void BeforeEmpty(const CNoteCata* category) override;
    void BeforeClose(const CTesselyDoc* doc) override;

    // --- What the list's parts use -----------------------------------------------------

    struct Selection {
        QList<QTreeWidgetItem*> rows;  // in row order
        // The image of the single selected row, -1 for none or several.
        int image = -1;
        // The single selected row's note, if it shows one.
        CNote* note = nullptr;

        bool Any() const { return !rows.isEmpty(); }
        bool One() const { return rows.size() == 1; }
        bool FirstIsObject() const;
    };
    Selection Selected() const;
    CTesselyDoc& Document() const { return m_doc; }
    NotebookWindowOps& Window() const { return m_window; }
    CategoryTreeOps& Tree() const { return m_tree; }
    LabelEdit& Edit() { return m_edit; }
    bool IsWriteProtected() const;
    QTreeWidgetItem* FindRow(const CNoteItem* object) const;
    QTreeWidgetItem* AppendObjectRow(CNoteItem* object);
    // Drops rows of objects that no longer lie in the shown category.
    void DropStrayRows();
    // Adds a row for a new note or category and opens its label editor.
    void NewRow(bool category);
    // Opens the label editor on row (renaming unless a new row's edit was prepared).
    void StartLabelEdit(QTreeWidgetItem* row);
    // Opens the label editor again once the closing one is gone.
    void RequestReopen();
    // Ends the edit; a new row without an object goes unless keepRow.
    void FinishEdit(bool keepRow);

protected:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* MakeObjectRow(CNoteItem* object) const;
    void DeleteRow(QTreeWidgetItem* row);
    void ClearRows();
    void RemoveRowsWhere(const std::function<bool(const CNoteItem*)>& gone);
    void SortRows(int sortType);
    void StartUnsorted();
    void UpdateStatus();
    void ActivateRow(QTreeWidgetItem* row);
    void ReopenLabelEdit();

    bool DropAllowedOn(const QTreeWidgetItem* row, const QMimeData* mime) const;
    void SetDropHighlight(QTreeWidgetItem* row);

    CTesselyDoc& m_doc;
    NotebookWindowOps& m_window;
    CategoryTreeOps& m_tree;
    std::function<std::time_t()> m_now;

    CNoteCata* m_category = nullptr;
    int m_mode = 0;
    int m_sortType = kSortNameAscending;
    LabelEdit m_edit;
    bool m_columnsSized = false;
    bool m_dragging = false;
    QTreeWidgetItem* m_dropRow = nullptr;
    ListCommands m_commands{*this};
    ListLabelEdits m_labelEdits{*this};
};

}  // namespace tessely
