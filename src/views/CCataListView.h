#pragma once
// The note list: the right-hand pane of a notebook window while a category or a group
// is selected in the tree. It lists the sub-categories and notes of one category, the
// notes of a date or import-state group, or the rows of the recent and import groups,
// and offers the tree's object operations on a multiple selection.

#include <QTreeWidget>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "model/DocumentViews.h"
#include "views/ListOrder.h"

class QMenu;
class QMimeData;

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;
class CTesselyDoc;
class CategoryTreeOps;
class ListCommandState;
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
    enum LabelEditMode { kEditNewNote = 0, kEditNewCategory = 1, kEditRename = 2, kEditIdle = 4 };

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
    int EditMode() const { return m_editMode; }

    // As a click on a column header.
    void SortByColumn(int column);

    // Runs a command of the list; false when the list does not handle it.
    bool Execute(int commandId);
    // Command state for menus and toolbars while the list is the active view.
    bool IsCommandEnabled(int commandId) const;
    // The context menu, with each entry enabled as for the current selection. Entries
    // carry their command number as data; the caller runs the chosen one with Execute
    // once the menu is closed.
    QMenu* CreateContextMenu(QWidget* parent);

    // Row access by index, for the window and tests.
    CNoteItem* RowObject(int row) const;
    int RowImage(int row) const;
    int RowGroup(int row) const;
    // The row being edited in place, or -1.
    int EditedRow() const;
    // Ends the running in-place edit as the editor would: text is what was typed;
    // cancelled stands for Escape. False when the edit is refused (it may reopen).
    bool EndLabelEdit(const QString& text, bool cancelled);

    // DeletionListener.
    void BeforeDelete(const CNoteItem* item) override;
    void BeforeEmpty(const CNoteCata* category) override;
    void BeforeClose(const CTesselyDoc* doc) override;

protected:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Selection;
    Selection Selected() const;
    bool IsWriteProtected() const;
    ListCommandState CommandState() const;
    void RunCommand(int commandId);

    QTreeWidgetItem* MakeObjectRow(CNoteItem* object) const;
    QTreeWidgetItem* AppendObjectRow(CNoteItem* object);
    QTreeWidgetItem* FindRow(const CNoteItem* object) const;
    void DeleteRow(QTreeWidgetItem* row);
    void ClearRows();
    void RemoveRowsWhere(const std::function<bool(const CNoteItem*)>& gone);
    // Drops rows of objects that no longer lie in the shown category.
    void DropStrayRows();
    void SortRows(int sortType);
    void UpdateStatus();
    void ActivateRow(QTreeWidgetItem* row);

    void NewRow(bool category);
    void StartLabelEdit(QTreeWidgetItem* row);
    void ReopenLabelEdit();
    void RequestReopen();
    // Ends the edit; a new row without an object goes unless keepRow.
    void FinishEdit(bool keepRow);
    bool EndNewItem(const std::string& name, bool cancelled, bool category);
    bool EndRename(const std::string& text, bool cancelled);

    void DeleteSelection();
    void CopySelection(bool cut);
    void Paste();
    void RunImportCommand(int commandId);
    void ShowSelectedNote(int commandId);

    bool DropAllowedOn(const QTreeWidgetItem* row, const QMimeData* mime) const;
    void SetDropHighlight(QTreeWidgetItem* row);

    CTesselyDoc& m_doc;
    NotebookWindowOps& m_window;
    CategoryTreeOps& m_tree;
    std::function<std::time_t()> m_now;

    CNoteCata* m_category = nullptr;
    int m_mode = 0;
    int m_sortType = kSortNameAscending;
    int m_editMode = kEditIdle;
    QTreeWidgetItem* m_editRow = nullptr;
    // What the editor handed over before it closed, and whether it did.
    QString m_editText;
    bool m_editCommitted = false;
    bool m_columnsSized = false;
    bool m_dragging = false;
    QTreeWidgetItem* m_dropRow = nullptr;
};

}  // namespace tessely
