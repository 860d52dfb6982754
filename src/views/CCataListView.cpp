#include "views/CCataListView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "content/ImportQueue.h"
#include "model/CTesselyDoc.h"
#include "views/AppState.h"
#include "views/CategoryTreeOps.h"
#include "views/CommandIds.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/ObjectMoves.h"
#include "views/TreeImages.h"
#include "views/TreeItemKinds.h"
#include "views/UiText.h"

namespace tessely {

namespace {

constexpr int kObjectRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;

// Texts of the list.
constexpr int kTxtNewCategory = 33050;
constexpr int kTxtNewNote = 33051;
constexpr int kTxtToday = 33054;
constexpr int kTxtYesterday = 33055;
constexpr int kTxtThisWeek = 33056;
constexpr int kTxtQueued = 33090;
constexpr int kTxtImporting = 33091;
constexpr int kTxtFailed = 33092;
constexpr int kTxtScheduled = 33102;
constexpr int kTxtReady = 33118;
constexpr int kTxtNameHeader = 33116;
constexpr int kTxtStateHeader = 33117;
constexpr int kAskDeleteAllInGroup = 33103;
constexpr int kStatusSelected = 33249;
constexpr int kStatusDragging = 33251;
constexpr int kAskDeleteSelection = 33259;

// Context menu entries, in the order of the command table.
constexpr int kMenuCommands[] = {
    cmd::kCataNew,      cmd::kItemDelete,     cmd::kNoteNew,         cmd::kItemRename,
    cmd::kNoteImport,   0,                    cmd::kItemCopy,        cmd::kItemCut,
    cmd::kItemPaste,    0,                    cmd::kNoteProperties,  0,
    cmd::kImportLater,  cmd::kImportNow,      cmd::kImportCancel,    cmd::kImportAllLater,
    cmd::kImportAllNow, cmd::kImportCancelAll, cmd::kImportDeleteAll, 0,
    cmd::kNoteBrowse,   cmd::kNoteEdit,       cmd::kNoteReimport,    cmd::kNoteShowSource,
    0,                  cmd::kExportToFolder, cmd::kNoteOpenExternal};

CNoteItem* ObjectOf(const QTreeWidgetItem* row) {
    if (!row) return nullptr;
    return reinterpret_cast<CNoteItem*>(row->data(0, kObjectRole).value<quintptr>());
}
int ImageOf(const QTreeWidgetItem* row) { return row ? row->data(0, kImageRole).toInt() : -1; }
int GroupOf(const QTreeWidgetItem* row) { return row ? row->data(0, kGroupRole).toInt() : 0; }

bool IsNote(const CNoteItem* object) { return object && object->GetKind() == CNoteItem::kNote; }
bool IsCategory(const CNoteItem* object) {
    return object && object->GetKind() == CNoteItem::kCategory;
}

int NoteImage(const CNote& note) {
    return note.m_storage == CNote::kStored ? kImgStoredNote : kImgLinkNote;
}

QString StateText(const CNote& note) {
    switch (note.GetImportState()) {
        case CNote::kQueued: return UiText(kTxtQueued);
        case CNote::kImporting: return UiText(kTxtImporting);
        case CNote::kFailed: return UiText(kTxtFailed);
        case CNote::kScheduled: return UiText(kTxtScheduled);
        default: return UiText(kTxtReady);
    }
}

// The import state whose notes an import-state group lists; -1 for other groups.
int StateOfGroup(int groupCode) {
    switch (groupCode) {
        case kGroupImporting: return CNote::kImporting;
        case kGroupQueued: return CNote::kQueued;
        case kGroupScheduled: return CNote::kScheduled;
        case kGroupFailed: return CNote::kFailed;
        default: return -1;
    }
}

// Whether a note dated date belongs to a date group: d whole days (truncated toward
// zero) between the note's date and the start of today; today d == 0, yesterday d == 1,
// this week |d| up to the weekday (Sunday 0).
bool MeetsDateRule(std::uint32_t date, int groupCode, std::int64_t dayStart, int weekday) {
    const std::int64_t d = (dayStart - static_cast<std::int64_t>(date)) / 86400;
    switch (groupCode) {
        case kGroupToday: return d == 0;
        case kGroupYesterday: return d == 1;
        case kGroupThisWeek: return std::llabs(d) < weekday + 1;
        default: return false;
    }
}

int TodayWeekday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_wday;
}

// Whether item lies somewhere below category.
bool LiesIn(const CNoteItem* item, const CNoteCata* category) {
    for (const CNoteCata* p = item->Parent(); p; p = p->Parent()) {
        if (p == category) return true;
    }
    return false;
}

// The order of two rows under a sort type: true puts a after b.
bool RowAfter(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int sortType) {
    const CNoteItem* x = ObjectOf(a);
    const CNoteItem* y = ObjectOf(b);
    if (!x || !y) return false;
    if (sortType == CCataListView::kSortByPosition) return x->m_position > y->m_position;
    const bool notesFirst = sortType == CCataListView::kSortNameDescending ||
                            sortType == CCataListView::kSortStateDescending;
    if (IsNote(x) != IsNote(y)) return notesFirst ? !IsNote(x) : IsNote(x);
    if (IsNote(x)) {
        const auto& p = static_cast<const CNote&>(*x);
        const auto& q = static_cast<const CNote&>(*y);
        switch (sortType) {
            case CCataListView::kSortNameAscending: return p.Title() > q.Title();
            case CCataListView::kSortNameDescending: return p.Title() < q.Title();
            case CCataListView::kSortStateAscending:
                if (p.GetImportState() != q.GetImportState())
                    return p.GetImportState() > q.GetImportState();
                return p.Title() > q.Title();
            case CCataListView::kSortStateDescending:
                if (p.GetImportState() != q.GetImportState())
                    return p.GetImportState() < q.GetImportState();
                return p.Title() < q.Title();
            default: return false;
        }
    }
    const auto& p = static_cast<const CNoteCata&>(*x);
    const auto& q = static_cast<const CNoteCata&>(*y);
    return sortType == CCataListView::kSortNameDescending ? p.Name() < q.Name()
                                                           : p.Name() > q.Name();
}

// A stable merge sort that moves a row only when after() says it belongs behind the
// other; rows it cannot order (no object) keep their places relative to their neighbours.
template <class After>
void MergeSort(QList<QTreeWidgetItem*>& rows, After after) {
    const qsizetype n = rows.size();
    QList<QTreeWidgetItem*> buffer(n);
    for (qsizetype width = 1; width < n; width *= 2) {
        for (qsizetype lo = 0; lo < n; lo += 2 * width) {
            const qsizetype mid = std::min(lo + width, n);
            const qsizetype hi = std::min(lo + 2 * width, n);
            qsizetype i = lo, j = mid, k = lo;
            while (i < mid && j < hi) buffer[k++] = after(rows[i], rows[j]) ? rows[j++] : rows[i++];
            while (i < mid) buffer[k++] = rows[i++];
            while (j < hi) buffer[k++] = rows[j++];
        }
        rows.swap(buffer);
    }
}

// The wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

struct CCataListView::Selection {
    QList<QTreeWidgetItem*> rows;  // in row order
    // The image of the single selected row, -1 for none or several.
    int image = -1;
    // The single selected row's note, if it shows one.
    CNote* note = nullptr;

    bool Any() const { return !rows.isEmpty(); }
    bool One() const { return rows.size() == 1; }
    bool FirstIsObject() const { return Any() && ObjectOf(rows.front()) != nullptr; }
};

CCataListView::CCataListView(CTesselyDoc& doc, NotebookWindowOps& window, CategoryTreeOps& tree,
                             QWidget* parent)
    : QTreeWidget(parent), m_doc(doc), m_window(window), m_tree(tree) {
    setColumnCount(2);
    setHeaderLabels({UiText(kTxtNameHeader), UiText(kTxtStateHeader)});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Edits start only through the commands, which check write protection first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CCataListView::SortByColumn);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CCataListView::UpdateStatus);
    m_doc.AddDeletionListener(this);
}

CCataListView::~CCataListView() { m_doc.RemoveDeletionListener(this); }

bool CCataListView::IsWriteProtected() const { return m_doc.Protection().IsWriteProtected(); }

// ---- Rows

QTreeWidgetItem* CCataListView::MakeRow(CNoteItem* object, int image, int groupCode,
                                        const QString& label) const {
    auto* row = new QTreeWidgetItem;
    row->setText(0, label);
    row->setIcon(0, TreeImage(image));
    row->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    row->setData(0, kImageRole, image);
    row->setData(0, kGroupRole, groupCode);
    return row;
}

QTreeWidgetItem* CCataListView::MakeObjectRow(CNoteItem* object) const {
    if (IsCategory(object)) {
        const auto* category = static_cast<CNoteCata*>(object);
        return MakeRow(object, kImgCategory, 0, QString::fromStdString(category->Name()));
    }
    const auto* note = static_cast<CNote*>(object);
    QTreeWidgetItem* row = MakeRow(object, NoteImage(*note), 0, QString::fromStdString(note->Title()));
    if (m_mode == 0) row->setText(1, StateText(*note));
    return row;
}

QTreeWidgetItem* CCataListView::AppendObjectRow(CNoteItem* object) {
    QTreeWidgetItem* row = MakeObjectRow(object);
    addTopLevelItem(row);
    return row;
}

QTreeWidgetItem* CCataListView::FindRow(const CNoteItem* object) const {
    if (!object) return nullptr;
    for (int i = 0, n = topLevelItemCount(); i < n; ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (ObjectOf(row) == object) return row;
    }
    return nullptr;
}

void CCataListView::DeleteRow(QTreeWidgetItem* row) {
    if (!row) return;
    if (row == m_editRow) {
        m_editRow = nullptr;
        m_editMode = kEditIdle;
    }
    if (row == m_dropRow) m_dropRow = nullptr;
    delete row;
}

void CCataListView::ClearRows() {
    m_editRow = nullptr;
    m_editMode = kEditIdle;
    m_dropRow = nullptr;
    // A new listing is no selection change of the user's: the status text set by the
    // tree for the new selection stays.
    const QSignalBlocker blocker(this);
    clear();
}

void CCataListView::RemoveRowsWhere(const std::function<bool(const CNoteItem*)>& gone) {
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = topLevelItem(i);
        const CNoteItem* object = ObjectOf(row);
        if (object && gone(object)) DeleteRow(row);
    }
}

void CCataListView::DropStrayRows() {
    if (m_mode != 0 || !m_category) return;
    RemoveRowsWhere([this](const CNoteItem* object) { return object->Parent() != m_category; });
}

CNoteItem* CCataListView::RowObject(int row) const { return ObjectOf(topLevelItem(row)); }
int CCataListView::RowImage(int row) const { return ImageOf(topLevelItem(row)); }
int CCataListView::RowGroup(int row) const { return GroupOf(topLevelItem(row)); }
int CCataListView::EditedRow() const { return m_editRow ? indexOfTopLevelItem(m_editRow) : -1; }

// ---- Listings

void CCataListView::ShowCategory(CNoteCata* category) {
    WaitCursor wait;
    ClearRows();
    m_category = category;
    m_mode = 0;
    if (!category) return;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(category->Children().size() + category->Notes().size()));
    for (const auto& [name, child] : category->Children()) rows.append(MakeObjectRow(child.get()));
    for (const auto& [title, note] : category->Notes()) rows.append(MakeObjectRow(note.get()));
    MergeSort(rows, [](auto* a, auto* b) { return RowAfter(a, b, kSortByPosition); });
    addTopLevelItems(rows);
}

void CCataListView::ShowGroup(int groupCode) {
    WaitCursor wait;
    ClearRows();
    m_category = nullptr;
    m_mode = groupCode;
    QList<QTreeWidgetItem*> rows;
    switch (groupCode) {
        case kGroupRecent:
            rows.append(MakeRow(nullptr, kImgDateGroup, kGroupToday, UiText(kTxtToday)));
            rows.append(MakeRow(nullptr, kImgDateGroup, kGroupYesterday, UiText(kTxtYesterday)));
            rows.append(MakeRow(nullptr, kImgDateGroup, kGroupThisWeek, UiText(kTxtThisWeek)));
            break;
        case kGroupToday:
        case kGroupYesterday:
        case kGroupThisWeek: {
            const std::int64_t dayStart = LocalDayStart();
            const int weekday = TodayWeekday();
            // Category by category, each category's notes before its sub-categories'.
            std::vector<CNoteCata*> pending;
            if (m_doc.Root()) pending.push_back(m_doc.Root());
            while (!pending.empty()) {
                CNoteCata* category = pending.back();
                pending.pop_back();
                std::vector<CNoteCata*> children;
                for (CNoteItem* item : SiblingOrder(*category)) {
                    if (IsCategory(item)) {
                        children.push_back(static_cast<CNoteCata*>(item));
                    } else if (MeetsDateRule(static_cast<CNote*>(item)->m_date, groupCode,
                                             dayStart, weekday)) {
                        rows.append(MakeObjectRow(item));
                    }
                }
                pending.insert(pending.end(), children.rbegin(), children.rend());
            }
            break;
        }
        case kGroupImport:
            rows.append(MakeRow(nullptr, kImgImportingGroup, kGroupImporting, UiText(kTxtImporting)));
            rows.append(MakeRow(nullptr, kImgQueuedGroup, kGroupQueued, UiText(kTxtQueued)));
            rows.append(MakeRow(nullptr, kImgScheduledGroup, kGroupScheduled, UiText(kTxtScheduled)));
            rows.append(MakeRow(nullptr, kImgFailedGroup, kGroupFailed, UiText(kTxtFailed)));
            break;
        default: {
            const int state = StateOfGroup(groupCode);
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
    if (!note) return;
    QTreeWidgetItem* row = FindRow(note);
    if (m_mode == 0) {
        // The state column would otherwise go stale.
        if (row) row->setText(1, StateText(*note));
        return;
    }
    const int state = StateOfGroup(m_mode);
    if (state < 0) return;
    DeleteRow(row);
    if (note->GetImportState() == state) AppendObjectRow(note);
}

bool CCataListView::CollectSelection(std::vector<CNoteItem*>& objects) const {
    const Selection selection = Selected();
    for (QTreeWidgetItem* row : selection.rows) {
        if (CNoteItem* object = ObjectOf(row)) objects.push_back(object);
    }
    return selection.Any();
}

CCataListView::Selection CCataListView::Selected() const {
    Selection selection;
    QModelIndexList indexes = selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : indexes) {
        if (QTreeWidgetItem* row = itemFromIndex(index)) selection.rows.append(row);
    }
    if (selection.One()) {
        QTreeWidgetItem* row = selection.rows.front();
        selection.image = ImageOf(row);
        CNoteItem* object = ObjectOf(row);
        if (IsNote(object)) selection.note = static_cast<CNote*>(object);
    }
    return selection;
}

// ---- Deletion listener: no row outlives its object.

void CCataListView::BeforeDelete(const CNoteItem* item) {
    if (!item) return;
    if (IsCategory(item)) {
        const auto* category = static_cast<const CNoteCata*>(item);
        if (m_category && (m_category == category || LiesIn(m_category, category))) {
            ClearRows();
            m_category = nullptr;
            return;
        }
        RemoveRowsWhere([item, category](const CNoteItem* object) {
            return object == item || LiesIn(object, category);
        });
        return;
    }
    RemoveRow(const_cast<CNoteItem*>(item));
}

void CCataListView::BeforeEmpty(const CNoteCata* category) {
    if (!category) return;
    if (m_category && LiesIn(m_category, category)) {
        ClearRows();
        m_category = nullptr;
        return;
    }
    RemoveRowsWhere([category](const CNoteItem* object) { return LiesIn(object, category); });
}

void CCataListView::BeforeClose(const CTesselyDoc* doc) {
    if (doc != &m_doc) return;
    ClearRows();
    m_category = nullptr;
}

// ---- Sorting

void CCataListView::SortByColumn(int column) {
    if (column == 0) {
        m_sortType = m_sortType == kSortNameAscending ? kSortNameDescending : kSortNameAscending;
    } else {
        m_sortType = m_sortType == kSortStateAscending ? kSortStateDescending : kSortStateAscending;
    }
    SortRows(m_sortType);
}

void CCataListView::SortRows(int sortType) {
    // Sorting takes the rows out of the view, which would close a running edit.
    if (m_editRow) return;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    MergeSort(rows, [sortType](auto* a, auto* b) { return RowAfter(a, b, sortType); });
    addTopLevelItems(rows);
    const QSignalBlocker blocker(this);
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* row : selected) row->setSelected(true);
}

// ---- Status bar

void CCataListView::UpdateStatus() {
    const int count = selectionModel() ? static_cast<int>(selectionModel()->selectedRows(0).size()) : 0;
    if (count >= 2) {
        m_window.SetStatusText(UiFormat(kStatusSelected, count));
    } else if (!m_dragging) {
        m_window.SetStatusText(QString());
    }
}

// ---- Commands

bool CCataListView::Execute(int commandId) {
    switch (commandId) {
        case cmd::kCataNew: case cmd::kItemDelete: case cmd::kNoteNew: case cmd::kItemRename:
        case cmd::kNoteImport: case cmd::kItemCopy: case cmd::kItemCut: case cmd::kItemPaste:
        case cmd::kNoteProperties: case cmd::kImportLater: case cmd::kImportNow:
        case cmd::kImportCancel: case cmd::kImportAllLater: case cmd::kImportAllNow:
        case cmd::kImportCancelAll: case cmd::kImportDeleteAll: case cmd::kNoteBrowse:
        case cmd::kNoteEdit: case cmd::kNoteReimport: case cmd::kNoteShowSource:
        case cmd::kExportToFolder: case cmd::kNoteOpenExternal:
            break;
        default:
            return false;
    }
    try {
        RunCommand(commandId);
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
    }
    return true;
}

// Window calls come last in each branch: showing a note may replace this list.
void CCataListView::RunCommand(int commandId) {
    if (IsWriteProtected()) {
        switch (commandId) {
            case cmd::kNoteProperties: case cmd::kNoteShowSource: case cmd::kNoteBrowse:
            case cmd::kNoteEdit: case cmd::kItemCopy: case cmd::kExportToFolder:
                break;
            case cmd::kItemCut:
                AppClipboard().Clear();
                return;
            default:
                m_doc.Messages().ShowMessage(msg::kWriteProtected);
                return;
        }
    }
    const Selection selection = Selected();
    switch (commandId) {
        case cmd::kCataNew: NewRow(true); return;
        case cmd::kNoteNew: NewRow(false); return;
        case cmd::kItemDelete: DeleteSelection(); return;
        case cmd::kItemRename:
            if (selection.One() && m_mode != kGroupRecent && m_mode != kGroupImport) {
                QTreeWidgetItem* row = selection.rows.front();
                if (!ObjectOf(row) || m_editRow) return;
                m_editMode = kEditRename;
                StartLabelEdit(row);
            }
            return;
        case cmd::kNoteImport: m_window.RequestImport(); return;
        case cmd::kItemCopy: CopySelection(false); return;
        case cmd::kItemCut: CopySelection(true); return;
        case cmd::kItemPaste: Paste(); return;
        case cmd::kNoteProperties:
            if (selection.note) m_window.ShowNoteProperties(selection.note);
            return;
        case cmd::kImportLater: case cmd::kImportNow: case cmd::kImportCancel:
        case cmd::kImportAllLater: case cmd::kImportAllNow: case cmd::kImportCancelAll:
        case cmd::kImportDeleteAll:
            RunImportCommand(commandId);
            return;
        case cmd::kNoteBrowse: case cmd::kNoteEdit: case cmd::kNoteShowSource:
        case cmd::kNoteOpenExternal:
            ShowSelectedNote(commandId);
            return;
        case cmd::kNoteReimport: {
            std::vector<CNote*> notes;
            for (QTreeWidgetItem* row : selection.rows) {
                if (IsNote(ObjectOf(row))) notes.push_back(static_cast<CNote*>(ObjectOf(row)));
            }
            if (!notes.empty() && m_mode != kGroupRecent && m_mode != kGroupImport)
                m_window.RequestReimport(notes);
            return;
        }
        case cmd::kExportToFolder: {
            if (!selection.FirstIsObject()) return;
            std::vector<CNoteItem*> objects;
            CollectSelection(objects);
            m_window.ExportSelectionToFolder(objects);
            return;
        }
        default: return;
    }
}

void CCataListView::ShowSelectedNote(int commandId) {
    const Selection selection = Selected();
    CNote* note = selection.note;
    if (!note) return;
    m_tree.SelectObject(note, false);
    NotebookWindowOps& window = m_window;
    switch (commandId) {
        case cmd::kNoteBrowse:
            window.ShowNote(note, false, NotebookWindowOps::kModeBrowse, false);
            break;
        case cmd::kNoteEdit:
            // A write-protected note is only shown.
            window.ShowNote(note, false,
                            IsWriteProtected() ? NotebookWindowOps::kModeBrowse
                                               : NotebookWindowOps::kModeEdit,
                            false);
            break;
        case cmd::kNoteShowSource:
            window.ShowNote(note, false, NotebookWindowOps::kModeBrowse, true);
            break;
        case cmd::kNoteOpenExternal:
            window.OpenExternal(note);
            window.ShowNote(nullptr, false, NotebookWindowOps::kModeConfigured, false);
            break;
        default: break;
    }
}

void CCataListView::DeleteSelection() {
    std::vector<CNoteItem*> objects;
    CollectSelection(objects);
    if (objects.empty()) return;
    if (m_doc.Messages().ShowMessage(kAskDeleteSelection, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    for (CNoteItem* object : objects) {
        // An object whose row went with an earlier deletion is gone already.
        if (!FindRow(object)) continue;
        const bool deleted = IsCategory(object)
                                 ? m_tree.DeleteCategory(static_cast<CNoteCata*>(object), false)
                                 : m_tree.DeleteNote(static_cast<CNote*>(object), false);
        if (deleted) RemoveRow(object);
    }
}

void CCataListView::CopySelection(bool cut) {
    if (m_mode == kGroupRecent || m_mode == kGroupImport) return;
    const Selection selection = Selected();
    std::vector<CNoteCata*> categories;
    std::vector<CNote*> notes;
    for (QTreeWidgetItem* row : selection.rows) {
        CNoteItem* object = ObjectOf(row);
        if (IsCategory(object)) categories.push_back(static_cast<CNoteCata*>(object));
        if (IsNote(object)) notes.push_back(static_cast<CNote*>(object));
    }
    if (categories.empty() && notes.empty()) return;
    NoteClipboard& clipboard = AppClipboard();
    clipboard.Clear();
    if (selection.One()) {
        if (categories.empty()) {
            clipboard.SetNote(notes.front(), cut);
        } else {
            clipboard.SetCategory(categories.front(), cut);
        }
    } else {
        clipboard.SetLists(std::move(categories), std::move(notes), cut);
    }
}

void CCataListView::Paste() {
    const Selection selection = Selected();
    if (selection.rows.size() > 1 || AppClipboard().ContentKind() == NoteClipboard::kEmpty) return;
    CNoteCata* target = nullptr;
    bool addRows = false;
    if (selection.One()) {
        // Into the selected category row; the shown rows stay as they are.
        CNoteItem* object = ObjectOf(selection.rows.front());
        if (!IsCategory(object)) return;
        target = static_cast<CNoteCata*>(object);
    } else {
        target = m_category;
        addRows = true;
    }
    if (!target) return;
    TreeInsertHooks hooks;
    hooks.insertNote = [this, addRows](CNote& note) {
        m_tree.InsertNoteItem(&note);
        if (addRows && !FindRow(&note)) AppendObjectRow(&note);
    };
    hooks.insertCategory = [this, addRows](CNoteCata& category) {
        m_tree.InsertCategoryItem(&category);
        if (addRows && !FindRow(&category)) AppendObjectRow(&category);
    };
    AppClipboard().Paste(*target, m_doc, m_window.Queue(), hooks);
    // A cut moved within the notebook may have taken listed objects elsewhere.
    DropStrayRows();
}

void CCataListView::RunImportCommand(int commandId) {
    const Selection selection = Selected();
    if (!selection.Any()) return;
    ImportQueue* queue = m_window.Queue();
    if (m_mode == kGroupImport) {
        std::vector<int> groups;
        for (QTreeWidgetItem* row : selection.rows) groups.push_back(GroupOf(row));
        if (commandId == cmd::kImportDeleteAll &&
            m_doc.Messages().ShowMessage(kAskDeleteAllInGroup, MessageButtons::YesNo, {""}) !=
                MessageAnswer::Yes) {
            return;
        }
        for (int group : groups) {
            switch (commandId) {
                case cmd::kImportAllLater:
                    if (queue && group == kGroupQueued) queue->QueueAllLater();
                    if (queue && group == kGroupFailed) queue->FailedAllLater();
                    break;
                case cmd::kImportAllNow:
                    if (queue && group == kGroupScheduled) queue->ScheduledAllNow();
                    if (queue && group == kGroupFailed) queue->FailedAllNow();
                    break;
                case cmd::kImportCancelAll:
                    if (queue && group == kGroupImporting) queue->CancelImport(nullptr);
                    break;
                case cmd::kImportDeleteAll:
                    if (StateOfGroup(group) >= 0) m_tree.DeleteByImportState(StateOfGroup(group));
                    break;
                default: break;
            }
        }
        return;
    }
    if (!queue) return;
    std::vector<CNote*> notes;
    for (QTreeWidgetItem* row : selection.rows) {
        if (IsNote(ObjectOf(row))) notes.push_back(static_cast<CNote*>(ObjectOf(row)));
    }
    for (CNote* note : notes) {
        const CNote::ImportState state = note->GetImportState();
        switch (commandId) {
            case cmd::kImportLater:
                if (state == CNote::kFailed || state == CNote::kQueued) queue->ImportLater(note);
                break;
            case cmd::kImportNow:
                if (state == CNote::kScheduled || state == CNote::kFailed) queue->ImportNow(note);
                break;
            case cmd::kImportCancel:
                if (state == CNote::kImporting) queue->CancelImport(note);
                break;
            default: break;
        }
    }
}

bool CCataListView::IsCommandEnabled(int commandId) const {
    const Selection s = Selected();
    const bool wp = IsWriteProtected();
    const bool shown = m_category != nullptr;
    const bool groupRows = m_mode == kGroupRecent || m_mode == kGroupImport;
    switch (commandId) {
        case cmd::kCataNew:
        case cmd::kNoteNew: return !wp && shown;
        case cmd::kItemDelete: return !wp && s.Any() && !groupRows;
        case cmd::kItemRename: return !wp && s.One() && !groupRows;
        case cmd::kNoteImport: return !wp;
        case cmd::kItemCopy:
        case cmd::kItemCut:
            if (commandId == cmd::kItemCut && wp) return false;
            return !groupRows && s.FirstIsObject();
        case cmd::kItemPaste:
            return !wp && s.rows.size() <= 1 && shown &&
                   AppClipboard().ContentKind() != NoteClipboard::kEmpty;
        case cmd::kNoteProperties:
        case cmd::kNoteBrowse:
        case cmd::kNoteOpenExternal: return s.note != nullptr;
        case cmd::kNoteEdit: return !wp && s.note != nullptr;
        case cmd::kNoteReimport: return !wp && s.Any() && !groupRows;
        case cmd::kNoteShowSource:
            return s.note && s.note->m_storage == CNote::kStored && !s.note->m_source.empty();
        case cmd::kImportLater: return s.Any() && (m_mode == kGroupQueued || m_mode == kGroupFailed);
        case cmd::kImportNow:
            return !wp && s.Any() && (m_mode == kGroupScheduled || m_mode == kGroupFailed);
        case cmd::kImportCancel: return s.Any() && m_mode == kGroupImporting;
        case cmd::kImportAllLater: return s.image == kImgQueuedGroup || s.image == kImgFailedGroup;
        case cmd::kImportAllNow:
            return !wp && (s.image == kImgFailedGroup || s.image == kImgScheduledGroup);
        case cmd::kImportCancelAll: return s.image == kImgImportingGroup;
        case cmd::kImportDeleteAll:
            return !wp && s.image >= kImgImportingGroup && s.image <= kImgScheduledGroup;
        case cmd::kExportToFolder: return s.FirstIsObject();
        default: return false;
    }
}

bool CCataListView::IsMenuEntryEnabled(int commandId) const {
    const Selection s = Selected();
    const bool wp = IsWriteProtected();
    const bool shown = m_category != nullptr;
    const bool groupRows = m_mode == kGroupRecent || m_mode == kGroupImport;
    const bool noteRow = IsNoteImage(s.image);
    switch (commandId) {
        case cmd::kCataNew:
        case cmd::kNoteNew:
        case cmd::kNoteImport: return !wp && shown;
        case cmd::kItemCopy: return s.Any() && !groupRows;
        case cmd::kItemDelete:
        case cmd::kItemCut:
        case cmd::kNoteReimport: return !wp && s.Any() && !groupRows;
        case cmd::kItemRename: return !wp && s.One() && !groupRows;
        case cmd::kItemPaste:
            return !wp && shown && s.rows.size() <= 1 &&
                   AppClipboard().ContentKind() != NoteClipboard::kEmpty;
        case cmd::kNoteProperties:
        case cmd::kNoteBrowse:
        case cmd::kNoteShowSource:
        case cmd::kNoteOpenExternal: return noteRow;
        case cmd::kNoteEdit: return !wp && noteRow;
        case cmd::kImportLater: return s.Any() && (m_mode == kGroupQueued || m_mode == kGroupFailed);
        case cmd::kImportNow:
            return !wp && s.Any() && (m_mode == kGroupScheduled || m_mode == kGroupFailed);
        case cmd::kImportCancel: return s.Any() && m_mode == kGroupImporting;
        case cmd::kImportAllLater: return s.image == kImgQueuedGroup || s.image == kImgFailedGroup;
        case cmd::kImportAllNow:
            return !wp && (s.image == kImgFailedGroup || s.image == kImgScheduledGroup);
        case cmd::kImportCancelAll: return s.image == kImgImportingGroup;
        case cmd::kImportDeleteAll:
            return !wp && s.image >= kImgImportingGroup && s.image <= kImgScheduledGroup;
        case cmd::kExportToFolder: return s.FirstIsObject();
        default: return false;
    }
}

QMenu* CCataListView::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (int id : kMenuCommands) {
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(UiText(id));
        action->setData(id);
        action->setEnabled(IsMenuEntryEnabled(id));
    }
    return menu;
}

// ---- In-place editing

void CCataListView::NewRow(bool category) {
    if (m_mode != 0 || !m_category || m_editRow) return;
    QTreeWidgetItem* row = MakeRow(nullptr, category ? kImgCategory : kImgStoredNote, 0,
                                   UiText(category ? kTxtNewCategory : kTxtNewNote));
    addTopLevelItem(row);
    m_editMode = category ? kEditNewCategory : kEditNewNote;
    clearSelection();
    setCurrentItem(row);
    scrollToItem(row);
    StartLabelEdit(row);
}

void CCataListView::StartLabelEdit(QTreeWidgetItem* row) {
    const int image = ImageOf(row);
    if (IsWriteProtected() || !(image == kImgCategory || IsNoteImage(image))) {
        if (row && !ObjectOf(row)) DeleteRow(row);
        m_editMode = kEditIdle;
        return;
    }
    if (m_editMode == kEditIdle) m_editMode = kEditRename;
    m_editRow = row;
    m_editCommitted = false;
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    // A hidden list has no editor; EndLabelEdit ends its edit.
    if (isVisible()) editItem(row, 0);
}

void CCataListView::ReopenLabelEdit() {
    if (!m_editRow) return;
    m_editCommitted = false;
    if (isVisible()) editItem(m_editRow, 0);
}

void CCataListView::commitData(QWidget* editor) {
    // The label is set by EndLabelEdit once the name is accepted, not by the model.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        m_editText = line->text();
        m_editCommitted = true;
    }
}

void CCataListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    QTreeWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!m_editRow) return;
    const bool cancelled = !m_editCommitted;
    const QString text = cancelled ? m_editRow->text(0) : m_editText;
    m_editCommitted = false;
    EndLabelEdit(text, cancelled);
}

void CCataListView::FinishEdit(bool keepRow) {
    QTreeWidgetItem* row = m_editRow;
    m_editRow = nullptr;
    m_editMode = kEditIdle;
    if (!row) return;
    if (keepRow && ObjectOf(row)) {
        row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    } else if (!ObjectOf(row)) {
        // A new row whose object was never made.
        DeleteRow(row);
    }
}

bool CCataListView::EndLabelEdit(const QString& text, bool cancelled) {
    if (!m_editRow) return false;
    try {
        if (IsWriteProtected()) {
            m_doc.Messages().ShowMessage(msg::kWriteProtected);
            FinishEdit(true);
            return false;
        }
        const std::string name = text.toStdString();
        switch (m_editMode) {
            case kEditNewNote: return EndNewNote(name, cancelled);
            case kEditNewCategory: return EndNewCategory(name, cancelled);
            case kEditRename: return EndRename(name, cancelled);
            default: FinishEdit(true); return false;
        }
    } catch (...) {
        FinishEdit(true);
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
}

// Keeps the edit open for another name.
void CCataListView::RequestReopen() {
    QTimer::singleShot(0, this, &CCataListView::ReopenLabelEdit);
}

bool CCataListView::EndNewNote(const std::string& title, bool cancelled) {
    if (!m_category) {
        FinishEdit(false);
        return false;
    }
    if (title.empty() || m_category->HasNote(title)) {
        // Escape on a taken name drops the new row instead of trapping the user in
        // the edit.
        if (cancelled) {
            FinishEdit(false);
            return false;
        }
        if (!title.empty()) m_doc.Messages().ShowMessage(msg::kNameTaken);
        RequestReopen();
        return false;
    }
    CNote* note = m_category->NewNote(title);
    if (!note) {
        FinishEdit(false);
        return false;
    }
    note->m_strExt = "htm";
    note->SetDocument(&m_doc);
    PlaceLast(*note);
    QTreeWidgetItem* row = m_editRow;
    row->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(note)));
    row->setText(0, QString::fromStdString(note->Title()));
    row->setText(1, StateText(*note));
    FinishEdit(true);
    try {
        m_tree.InsertNoteItem(note);
    } catch (...) {
        m_doc.DeleteItem(note);
        throw;
    }
    m_doc.SetModifiedFlag(true);
    return true;
}

bool CCataListView::EndNewCategory(const std::string& name, bool cancelled) {
    if (!m_category) {
        FinishEdit(false);
        return false;
    }
    if (name.empty() || m_category->HasChild(name)) {
        if (cancelled) {
            FinishEdit(false);
            return false;
        }
        RequestReopen();
        return false;
    }
    CNoteCata* category = m_category->NewChild(name);
    if (!category) {
        FinishEdit(false);
        return false;
    }
    PlaceLast(*category);
    QTreeWidgetItem* row = m_editRow;
    row->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(category)));
    row->setText(0, QString::fromStdString(category->Name()));
    FinishEdit(true);
    try {
        m_tree.InsertCategoryItem(category);
    } catch (...) {
        m_doc.DeleteItem(category);
        throw;
    }
    m_doc.SetModifiedFlag(true);
    return true;
}

bool CCataListView::EndRename(const std::string& text, bool cancelled) {
    QTreeWidgetItem* row = m_editRow;
    CNoteItem* object = ObjectOf(row);
    FinishEdit(true);
    if (cancelled || text.empty() || !object) return false;
    bool renamed = false;
    QString label;
    if (IsCategory(object)) {
        auto* category = static_cast<CNoteCata*>(object);
        renamed = category->Rename(text);
        label = QString::fromStdString(category->Name());
    } else if (IsNote(object)) {
        auto* note = static_cast<CNote*>(object);
        renamed = note->Rename(text);
        label = QString::fromStdString(note->Title());
    }
    if (!renamed) return false;
    row->setText(0, label);
    m_tree.RelabelItems(object);
    m_doc.SetModifiedFlag(true);
    return true;
}

// ---- Input

void CCataListView::ActivateRow(QTreeWidgetItem* row) {
    if (!row || row == m_editRow) return;
    // The tree's selection decides what the window shows, and may replace this list:
    // nothing of it is touched afterwards.
    if (CNoteItem* object = ObjectOf(row)) {
        m_tree.SelectObject(object, true);
    } else if (const int group = GroupOf(row)) {
        m_tree.SelectGroup(group);
    }
}

void CCataListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Delete:
            Execute(cmd::kItemDelete);
            return;
        case Qt::Key_F2:
            Execute(cmd::kItemRename);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const Selection selection = Selected();
            if (selection.One()) ActivateRow(selection.rows.front());
            return;
        }
        default:
            QTreeWidget::keyPressEvent(event);
    }
}

void CCataListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(event);
    ActivateRow(row);
}

void CCataListView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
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
        std::unique_ptr<QMenu> menu(CreateContextMenu(this));
        if (QAction* action = menu->exec(at)) chosen = action->data().toInt();
    }
    if (chosen) Execute(chosen);
}

void CCataListView::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    if (m_columnsSized) return;
    m_columnsSized = true;
    const int width = viewport()->width();
    setColumnWidth(0, width * 4 / 5);
    setColumnWidth(1, width / 5);
}

// ---- Drag and drop

void CCataListView::startDrag(Qt::DropActions) {
    if (m_mode != 0 || !m_category || IsWriteProtected() || m_editRow) return;
    std::vector<CNoteItem*> objects;
    CollectSelection(objects);
    if (objects.empty()) return;
    DragSet& drag = AppDragSet();
    drag.Reset();
    drag.dragging = true;
    drag.sourceParent = m_category;
    drag.objects = objects;
    drag.startedInList = true;
    m_dragging = true;
    m_window.SetStatusText(UiText(kStatusDragging));

    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDragMimeType), QByteArray("1"));
    auto* qdrag = new QDrag(this);
    qdrag->setMimeData(mime);
    qdrag->setPixmap(TreeImage(ImageOf(currentItem())).pixmap(16, 16));
    QPointer<CCataListView> self(this);
    NotebookWindowOps& window = m_window;
    qdrag->exec(Qt::MoveAction);
    AppDragSet().Reset();
    // A drop on the tree may have replaced the right pane, and this list with it.
    window.SetStatusText(QString());
    if (!self) return;
    m_dragging = false;
    SetDropHighlight(nullptr);
}

bool CCataListView::DropAllowedOn(const QTreeWidgetItem* row, const QMimeData* mime) const {
    if (!mime || !mime->hasFormat(QString::fromLatin1(kDragMimeType))) return false;
    const DragSet& drag = AppDragSet();
    if (!drag.dragging || drag.objects.empty()) return false;
    // Objects of another notebook are never moved by a drop here.
    for (const CNoteItem* object : drag.objects) {
        if (!object || object->Document() != &m_doc) return false;
    }
    return row && ImageOf(row) == kImgCategory && IsCategory(ObjectOf(row));
}

void CCataListView::SetDropHighlight(QTreeWidgetItem* row) {
    if (row == m_dropRow) return;
    if (m_dropRow) m_dropRow->setData(0, Qt::BackgroundRole, QVariant());
    m_dropRow = row;
    if (m_dropRow) m_dropRow->setData(0, Qt::BackgroundRole, palette().brush(QPalette::Midlight));
}

void CCataListView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasFormat(QString::fromLatin1(kDragMimeType)) && AppDragSet().dragging) {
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
    event->accept();
    if (IsWriteProtected()) {
        m_doc.Messages().ShowMessage(msg::kWriteProtected);
        return;
    }
    try {
        if (m_tree.DropDraggedInto(static_cast<CNoteCata*>(ObjectOf(row)))) DropStrayRows();
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
    }
}

}  // namespace tessely
