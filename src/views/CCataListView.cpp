/*
 * Fills the right-hand list with the sub-categories and notes of one category, or with the rows of
 * a group, and keeps those rows in step with the document. Each row is a QTreeWidgetItem read
 * through ListRow; m_mode is 0 for a category listing and holds the group code otherwise. The
 * deletion callbacks remove rows before their objects go. Keys, menus, double clicks and drops
 * become commands or calls on the category tree. In-place edits run through m_edit: NewRow or
 * StartLabelEdit opens the editor, commitData stores the typed text, closeEditor passes it to
 * EndLabelEdit, and FinishEdit removes a new row that never got an object.
 */
#include "views/CCataListView.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <ctime>
#include <memory>

#include "model/CTesselyDoc.h"
#include "views/CategoryTreeOps.h"
#include "views/CommandIds.h"
#include "views/CommandMenu.h"
#include "views/ListGroups.h"
#include "views/ListOrder.h"
#include "views/ListRow.h"
#include "views/MoveChecks.h"
#include "views/NotebookWindowOps.h"
#include "views/ObjectDrag.h"
#include "views/TreeImages.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

// Texts of the list.
constexpr int kTxtNewCategory = 33050;
constexpr int kTxtNewNote = 33051;
constexpr int kTxtNameHeader = 33116;
constexpr int kTxtStateHeader = 33117;
constexpr int kStatusSelected = 33249;

}  // namespace

bool CCataListView::Selection::FirstIsObject() const {
    // True only when at least one row is selected and the first row in display order shows an
    // object; group rows may have none.
    return Any() && ListRow::Object(rows.front()) != nullptr;
}

CCataListView::CCataListView(CTesselyDoc& doc, NotebookWindowOps& window, CategoryTreeOps& tree,
                             QWidget* parent)
    : QTreeWidget(parent), m_doc(doc), m_window(window), m_tree(tree), m_now([] {
          return std::time(nullptr);
      }) {
    setColumnCount(2);
    setHeaderLabels({UiText(kTxtNameHeader), UiText(kTxtStateHeader)});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Edits start only through the commands, which check write protection first; a slow
    // second click on a selected row asks for one (see edit()).
    setEditTriggers(QAbstractItemView::SelectedClicked);
    // The widget's own sorting stays off: header clicks go to SortByColumn, which reorders the
    // rows itself, and a new listing keeps the order in which it was built.
    setSortingEnabled(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    // The drop target is marked by SetDropHighlight's background instead of Qt's indicator line.
    setDropIndicatorShown(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CCataListView::SortByColumn);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CCataListView::UpdateStatus);
    // Paired with the removal in the destructor, so callbacks never reach a destroyed list.
    m_doc.AddDeletionListener(this);
}

CCataListView::~CCataListView() { m_doc.RemoveDeletionListener(this); }

void CCataListView::SetClock(std::function<std::time_t()> now) {
    // An empty function falls back to the system clock, so m_now is never empty when ShowGroup
    // calls it.
    m_now = now ? std::move(now) : [] { return std::time(nullptr); };
}

bool CCataListView::IsWriteProtected() const { return m_doc.Protection().IsWriteProtected(); }

// ---- Rows

QTreeWidgetItem* CCataListView::MakeObjectRow(CNoteItem* object) const {
    // The second argument tells ListRow whether the row belongs to a category listing (m_mode 0).
    return ListRow::ForObject(object, m_mode == 0);
}

QTreeWidgetItem* CCataListView::AppendObjectRow(CNoteItem* object) {
    QTreeWidgetItem* row = MakeObjectRow(object);
    addTopLevelItem(row);
    return row;
}

QTreeWidgetItem* CCataListView::FindRow(const CNoteItem* object) const {
    // A null object matches no row, so DeleteRow(FindRow(x)) is a no-op for objects that are not
    // shown.
    if (!object) return nullptr;
    for (int i = 0, n = topLevelItemCount(); i < n; ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (ListRow::Object(row) == object) return row;
    }
    return nullptr;
}

void CCataListView::DeleteRow(QTreeWidgetItem* row) {
    if (!row) return;
    // Both stored row pointers are cleared before the item is freed, so neither can dangle.
    if (row == m_edit.Item()) m_edit.Drop();
    if (row == m_dropRow) m_dropRow = nullptr;
    delete row;
}

void CCataListView::ClearRows() {
    // clear() deletes every item, so the edit and the drop highlight must let go of their rows
    // first.
    m_edit.Drop();
    m_dropRow = nullptr;
    // A new listing is no selection change of the user's: the status text set by the
    // tree for the new selection stays.
    const QSignalBlocker blocker(this);
    clear();
}

void CCataListView::RemoveRowsWhere(const std::function<bool(const CNoteItem*)>& gone) {
    // Runs backwards so that deleting a row never shifts the indices still to be visited. For
    // example, with rows 0 to 3, deleting row 3 and then row 1 leaves rows 0 and 2 where the loop
    // expects them.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = topLevelItem(i);
        const CNoteItem* object = ListRow::Object(row);
        if (object && gone(object)) DeleteRow(row);
    }
}

void CCataListView::DropStrayRows() {
    // Only a category listing has a parent to check against; group listings mix notes from many
    // categories.
    if (m_mode != 0 || !m_category) return;
    RemoveRowsWhere([this](const CNoteItem* object) { return object->Parent() != m_category; });
}

CNoteItem* CCataListView::RowObject(int row) const { return ListRow::Object(topLevelItem(row)); }
int CCataListView::RowImage(int row) const { return ListRow::Image(topLevelItem(row)); }
int CCataListView::RowGroup(int row) const { return ListRow::Group(topLevelItem(row)); }
int CCataListView::EditedRow() const {
    return m_edit.Item() ? indexOfTopLevelItem(m_edit.Item()) : -1;
}

// ---- Listings

void CCataListView::ShowCategory(CNoteCata* category) {
    WaitCursor wait;
    ClearRows();
    m_category = category;
    m_mode = 0;
    StartUnsorted();
    // A null category leaves an empty category listing (m_mode 0, no category).
    if (!category) return;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(category->Children().size() + category->Notes().size()));
    for (const auto& [name, child] : category->Children()) rows.append(MakeObjectRow(child.get()));
    for (const auto& [title, note] : category->Notes()) rows.append(MakeObjectRow(note.get()));
    // The rows are ordered by position before they are inserted, replacing the name and title
    // order of the category's maps, and are then added in one call.
    ListOrder::Sort(rows, ListOrder::kByPosition, ListRow::Object);
    addTopLevelItems(rows);
}

void CCataListView::ShowGroup(int groupCode) {
    WaitCursor wait;
    ClearRows();
    m_category = nullptr;
    m_mode = groupCode;
    StartUnsorted();
    QList<QTreeWidgetItem*> rows;
    switch (groupCode) {
        case kGroupRecent:
        // These rows are built by ListRow::ForGroups from the group code alone.
        case kGroupImport: rows = ListRow::ForGroups(groupCode); break;
        case kGroupToday:
        case kGroupYesterday:
        case kGroupThisWeek: {
            // Category by category, each category's notes before its sub-categories'.
            if (m_doc.Root()) {
                // "Today" is taken from m_now, so tests can fix the day through SetClock.
                for (CNote* note : DateGroupNotes(*m_doc.Root(), groupCode, LocalDayAt(m_now())))
                    rows.append(MakeObjectRow(note));
            }
            break;
        }
        default: {
            const int state = ImportStateOfGroup(groupCode);
            // A negative state means the code names no import-state group, so the list stays
            // empty.
            if (state < 0) break;
            for (CNote* note : m_doc.ImportList()) {
                if (note && note->GetImportState() == state) rows.append(MakeObjectRow(note));
            }
            break;
        }
    }
    addTopLevelItems(rows);
}

void CCataListView::RemoveRow(CNoteItem* item) { DeleteRow(FindRow(item)); }

void CCataListView::RefreshImportState(CNote* note) {
    // A category listing only updates the row's texts in place. A group listing for state S
    // removes the note's row and re-appends it at the end only if the note's state is still S, so
    // a note that has left S disappears from the listing.
    if (!note) return;
    QTreeWidgetItem* row = FindRow(note);
    if (m_mode == 0) {
        // The state column would otherwise go stale, and so would the name: a page
        // imported under its address takes its own title when it arrives.
        if (row) {
            row->setText(0, QString::fromStdString(note->Title()));
            row->setText(1, ListRow::StateText(*note));
        }
        return;
    }
    const int state = ImportStateOfGroup(m_mode);
    if (state < 0) return;
    // A note without a row gives a null row here, which DeleteRow ignores.
    DeleteRow(row);
    if (note->GetImportState() == state) AppendObjectRow(note);
}

// Appends without clearing objects. Rows that show no object add nothing, yet still count as a
// selection, so a true result can come with no new objects.
bool CCataListView::CollectSelection(std::vector<CNoteItem*>& objects) const {
    const Selection selection = Selected();
    for (QTreeWidgetItem* row : selection.rows) {
        if (CNoteItem* object = ListRow::Object(row)) objects.push_back(object);
    }
    return selection.Any();
}

CCataListView::Selection CCataListView::Selected() const {
    Selection selection;
    QModelIndexList indexes =
        selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
    // The indexes are sorted so that rows come in display order, whatever order they were selected
    // in.
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : indexes) {
        if (QTreeWidgetItem* row = itemFromIndex(index)) selection.rows.append(row);
    }
    // image and note are filled only for exactly one selected row; with none or several they keep
    // -1 and null.
    if (selection.One()) {
        QTreeWidgetItem* row = selection.rows.front();
        selection.image = ListRow::Image(row);
        CNoteItem* object = ListRow::Object(row);
        selection.note = AsNote(object);
    }
    return selection;
}

// ---- Deletion listener: no row outlives its object.

void CCataListView::BeforeDelete(const CNoteItem* item) {
    if (!item) return;
    // Deleting the shown category, or a category above it, empties the whole listing. Otherwise
    // only the rows of the category and of anything below it go, since a group listing may show
    // such notes.
    if (item->GetKind() == CNoteItem::kCategory) {
        const auto* category = static_cast<const CNoteCata*>(item);
        if (m_category && (m_category == category || m_category->IsDescendantOf(category))) {
            ClearRows();
            m_category = nullptr;
            return;
        }
        RemoveRowsWhere([item, category](const CNoteItem* object) {
            return object == item || object->IsDescendantOf(category);
        });
        return;
    }
    // Any other kind of object loses just its own row.
    RemoveRow(const_cast<CNoteItem*>(item));
}

void CCataListView::BeforeEmpty(const CNoteCata* category) {
    if (!category) return;
    // Emptying the shown category itself keeps the listing and removes only its content rows.
    // Emptying a category above it loses the shown category too, so the listing is emptied.
    if (m_category && m_category->IsDescendantOf(category)) {
        ClearRows();
        m_category = nullptr;
        return;
    }
    RemoveRowsWhere(
        [category](const CNoteItem* object) { return object->IsDescendantOf(category); });
}

void CCataListView::BeforeClose(const CTesselyDoc* doc) {
    // Closing another notebook leaves this list untouched.
    if (doc != &m_doc) return;
    ClearRows();
    m_category = nullptr;
}

// ---- Sorting

void CCataListView::SortByColumn(int column) {
    // Each column toggles between its own two directions, and any column other than 0 sorts by
    // state. From kSortNameAscending, a first click on column 1 gives kSortStateAscending, and a
    // second click gives kSortStateDescending.
    if (column == 0) {
        m_sortType = m_sortType == kSortNameAscending ? kSortNameDescending : kSortNameAscending;
    } else {
        m_sortType = m_sortType == kSortStateAscending ? kSortStateDescending : kSortStateAscending;
    }
    SortRows(m_sortType);
    const bool ascending = m_sortType == kSortNameAscending || m_sortType == kSortStateAscending;
    header()->setSortIndicator(column == 0 ? 0 : 1,
                               ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header()->setSortIndicatorShown(true);
}

bool CCataListView::SortShown() const { return header()->isSortIndicatorShown(); }

void CCataListView::StartUnsorted() {
    // A new listing shows its rows in their own order; the first click on the name column
    // then sorts descending, the next ascending.
    m_sortType = kSortNameAscending;
    header()->setSortIndicatorShown(false);
}

void CCataListView::SortRows(int sortType) {
    // Sorting takes the rows out of the view, which would close a running edit.
    if (m_edit.Item()) return;
    // takeChildren drops the selection and the current row, so both are saved here and restored
    // afterwards.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    ListOrder::Sort(rows, sortType, ListRow::Object);
    addTopLevelItems(rows);
    // Re-selecting the saved rows is not a user's selection change, so no itemSelectionChanged is
    // sent.
    const QSignalBlocker blocker(this);
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* row : selected) row->setSelected(true);
}

// ---- Status bar

void CCataListView::UpdateStatus() {
    const int count =
        selectionModel() ? static_cast<int>(selectionModel()->selectedRows(0).size()) : 0;
    // Two or more selected rows show their count. With fewer, the text is cleared, except while
    // this list runs a drag, whose status text is left as it is.
    if (count >= 2) {
        m_window.SetStatusText(UiFormat(kStatusSelected, count));
    } else if (!m_dragging) {
        m_window.SetStatusText(QString());
    }
}

// ---- In-place editing

void CCataListView::NewRow(bool category) {
    // New rows are only possible in a category listing, and only one edit runs at a time.
    if (m_mode != 0 || !m_category || m_edit.Item()) return;
    // As in the tree: a category deeper than the reader takes would make the file unreadable.
    if (category && !MoveChecks::MayHoldNewCategory(*m_category)) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return;
    }
    // The row starts without an object. If the edit ends without creating one, FinishEdit or
    // StartLabelEdit removes the row.
    QTreeWidgetItem* row = ListRow::Make(nullptr, category ? kImgCategory : kImgStoredNote, 0,
                                         UiText(category ? kTxtNewCategory : kTxtNewNote));
    addTopLevelItem(row);
    m_edit.Prepare(category ? LabelEdit::kNewCategory : LabelEdit::kNewNote, row);
    clearSelection();
    setCurrentItem(row);
    scrollToItem(row);
    StartLabelEdit(row);
}

void CCataListView::StartLabelEdit(QTreeWidgetItem* row) {
    const int image = ListRow::Image(row);
    // A refused edit on a new row removes that row, so no objectless row stays behind.
    if (IsWriteProtected() || !(image == kImgCategory || IsNoteImage(image))) {
        if (row && !ListRow::Object(row)) DeleteRow(row);
        m_edit.Finish();
        return;
    }
    // Renames unless a new row's edit was prepared.
    m_edit.Begin(row);
    // The row is editable only for the duration of the edit; FinishEdit removes the flag again
    // from kept rows.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    // A hidden list has no editor; EndLabelEdit ends its edit.
    if (isVisible()) editItem(row, 0);
}

void CCataListView::ReopenLabelEdit() {
    if (m_edit.Item() && isVisible()) editItem(m_edit.Item(), 0);
}

void CCataListView::commitData(QWidget* editor) {
    // The label is set by EndLabelEdit once the name is accepted, not by the model.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) m_edit.Commit(line->text());
}

void CCataListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    // NoHint keeps the base class from opening an editor on another row after this one closes.
    QTreeWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!m_edit.Item()) return;
    const LabelEdit::Closed closed = m_edit.Close(false);
    // An edit closed without a commit, such as Escape, counts as cancelled.
    EndLabelEdit(closed.Label(), !closed.committed);
}

void CCataListView::FinishEdit(bool keepRow) {
    QTreeWidgetItem* row = m_edit.Item();
    // The edit state is reset first; the row pointer taken above still decides what happens to the
    // row.
    m_edit.Finish();
    if (!row) return;
    if (keepRow && ListRow::Object(row)) {
        row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    } else if (!ListRow::Object(row)) {
        // A new row whose object was never made.
        DeleteRow(row);
    }
}

// Keeps the edit open for another name.
void CCataListView::RequestReopen() {
    // Deferred to the event loop, because the closing editor is still on its way out while this
    // runs.
    QTimer::singleShot(0, this, &CCataListView::ReopenLabelEdit);
}

// ---- Input

void CCataListView::ActivateRow(QTreeWidgetItem* row) {
    if (!row || row == m_edit.Item()) return;
    // The tree's selection decides what the window shows, and may replace this list:
    // nothing of it is touched afterwards.
    if (CNoteItem* object = ListRow::Object(row)) {
        // In a group listing the tree selects the note inside that group.
        m_tree.SelectChildObject(object);
    } else if (const int group = ListRow::Group(row)) {
        m_tree.SelectGroup(group);
    }
}

void CCataListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Delete: Execute(cmd::kItemDelete); return;
        case Qt::Key_F2: Execute(cmd::kItemRename); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const Selection selection = Selected();
            // Enter activates a row only when exactly one row is selected.
            if (selection.One()) ActivateRow(selection.rows.front());
            return;
        }
        default: QTreeWidget::keyPressEvent(event);
    }
}

bool CCataListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == QAbstractItemView::SelectedClicked) {
        // As the rename command would: one row, a category or note, not write-protected.
        if (state() != EditingState && !m_edit.Item() && IsCommandEnabled(cmd::kItemRename))
            Execute(cmd::kItemRename);
        return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void CCataListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The row is looked up before the base handling, and ActivateRow comes last, because it may
    // replace this list.
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(event);
    ActivateRow(row);
}

void CCataListView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
    // A menu opened from the keyboard appears under the first selected row, or at the mouse when
    // nothing is selected.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const Selection selection = Selected();
        if (selection.Any()) {
            const QRect rect = visualItemRect(selection.rows.front());
            at = viewport()->mapToGlobal(rect.bottomLeft());
        } else {
            at = QCursor::pos();
        }
    }
    int chosen = 0;
    {
        // The menu is destroyed before the command runs, so a command that replaces this list does
        // not leave it behind.
        std::unique_ptr<QMenu> menu(CreateContextMenu(this));
        if (QAction* action = menu->exec(at)) chosen = action->data().toInt();
    }
    if (chosen) Execute(chosen);
}

void CCataListView::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    // Column widths are set once, at the first show, in a 4:1 split; a 500-pixel viewport gives
    // columns of 400 and 100 pixels.
    if (m_columnsSized) return;
    m_columnsSized = true;
    const int width = viewport()->width();
    setColumnWidth(0, width * 4 / 5);
    setColumnWidth(1, width / 5);
}

// ---- Drag and drop

void CCataListView::startDrag(Qt::DropActions) {
    // Drags start only from a category listing, when the notebook is not write-protected and no
    // edit is running.
    if (m_mode != 0 || !m_category || IsWriteProtected() || m_edit.Item()) return;
    std::vector<CNoteItem*> objects;
    CollectSelection(objects);
    if (objects.empty()) return;
    m_dragging = true;
    // ObjectDrag::Run blocks until the drop, and may delete this list meanwhile; the QPointer
    // shows whether that happened.
    QPointer<CCataListView> self(this);
    ObjectDrag::Run(this, m_window.Context().Drag(), m_window, m_category, std::move(objects), true,
                    TreeImage(ListRow::Image(currentItem())));
    // A drop on the tree may have replaced the right pane, and this list with it.
    if (!self) return;
    m_dragging = false;
    SetDropHighlight(nullptr);
}

bool CCataListView::DropAllowedOn(const QTreeWidgetItem* row, const QMimeData* mime) const {
    const DragSet& drag = m_window.Context().Drag();
    if (!ObjectDrag::Carries(mime, drag) || drag.objects.empty()) return false;
    // Objects of another notebook are never moved by a drop here.
    for (const CNoteItem* object : drag.objects) {
        // Every dragged object must be non-null and belong to this notebook.
        if (!object || object->Document() != &m_doc) return false;
    }
    // Only a row showing a category object can take a drop.
    return row && ListRow::Image(row) == kImgCategory &&
           AsCategory(ListRow::Object(row)) != nullptr;
}

void CCataListView::SetDropHighlight(QTreeWidgetItem* row) {
    if (row == m_dropRow) return;
    // Resetting BackgroundRole to an empty value restores the row's normal background.
    if (m_dropRow) m_dropRow->setData(0, Qt::BackgroundRole, QVariant());
    m_dropRow = row;
    if (m_dropRow) m_dropRow->setData(0, Qt::BackgroundRole, palette().brush(QPalette::Midlight));
}

void CCataListView::dragEnterEvent(QDragEnterEvent* event) {
    if (ObjectDrag::Carries(event->mimeData(), m_window.Context().Drag())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CCataListView::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidget::dragMoveEvent(event);  // scrolls near the edges
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    if (DropAllowedOn(row, event->mimeData())) {
        SetDropHighlight(row);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        SetDropHighlight(nullptr);
        event->ignore();
    }
}

void CCataListView::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropHighlight(nullptr);
    QTreeWidget::dragLeaveEvent(event);
}

void CCataListView::dropEvent(QDropEvent* event) {
    SetDropHighlight(nullptr);
    m_window.SetStatusText(QString());
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    if (!DropAllowedOn(row, event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    // The drop is accepted as a move before the write-protection check, which then reports with a
    // message instead of refusing the drag.
    event->accept();
    if (IsWriteProtected()) {
        m_doc.Messages().ShowMessage(msg::kWriteProtected);
        return;
    }
    try {
        // After a successful drop, rows whose objects moved out of the shown category are removed;
        // any exception is shown as a general failure.
        if (m_tree.DropDraggedInto(static_cast<CNoteCata*>(ListRow::Object(row)))) DropStrayRows();
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
    }
}

}  // namespace tessely
