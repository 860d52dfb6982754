#include "views/CNoteCataView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "content/ImportQueue.h"
#include "model/CTesselyDoc.h"
#include "views/AppState.h"
#include "views/CommandIds.h"
#include "views/DateGroups.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/TreeImages.h"
#include "views/TreeItemKinds.h"
#include "views/UiText.h"

namespace tessely {

namespace {

// Language texts of the tree's labels and questions.
constexpr int kTextNewCategory = 33050;
constexpr int kTextNewNote = 33051;
constexpr int kTextNotebook = 33052;
constexpr int kTextRecent = 33053;
constexpr int kTextToday = 33054;
constexpr int kTextYesterday = 33055;
constexpr int kTextThisWeek = 33056;
constexpr int kTextQueued = 33090;
constexpr int kTextImporting = 33091;
constexpr int kTextFailed = 33092;
constexpr int kTextImports = 33093;
constexpr int kTextScheduled = 33102;
constexpr int kAskDeleteNote = 33018;
constexpr int kAskDeleteCategory = 33068;
constexpr int kAskEmpty = 33103;
constexpr int kStatusCounts = 33248;
constexpr int kStatusDragging = 33251;

enum class SortKey { Position, Label };
// Which order operator< gives while a sort of this file runs (the UI thread only).
SortKey g_sortKey = SortKey::Position;

// A tree item keeps its object, stored image and group code itself, so that neither
// building nor painting stores a variant or an icon per item. Categories answer their
// picture when asked: open with children when expanded, else closed.
class TreeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    TreeItem(const QString& label, int image, CNoteItem* object, int group)
        : QTreeWidgetItem(kType), m_object(object), m_image(image), m_group(group) {
        setText(0, label);
    }

    int Shown() const {
        return m_image == kImgCategory && childCount() > 0 && isExpanded() ? kImgCategoryOpen
                                                                           : m_image;
    }

    QVariant data(int column, int role) const override {
        switch (role) {
            case Qt::DecorationRole: return TreeImage(Shown());
            case CNoteCataView::kObjectRole:
                return QVariant::fromValue(reinterpret_cast<quintptr>(m_object));
            case CNoteCataView::kImageRole: return Shown();
            case CNoteCataView::kGroupRole: return m_group;
            default: return QTreeWidgetItem::data(column, role);
        }
    }

    bool operator<(const QTreeWidgetItem& other) const override {
        if (other.type() != kType) return QTreeWidgetItem::operator<(other);
        const auto& o = static_cast<const TreeItem&>(other);
        if (g_sortKey == SortKey::Label) {
            return text(0).compare(o.text(0), Qt::CaseInsensitive) < 0;
        }
        return Position() < o.Position();
    }

    std::int32_t Position() const { return m_object ? m_object->m_position : INT_MAX; }

    CNoteItem* m_object;
    int m_image;
    int m_group;
    std::uint32_t m_noteId = 0;  // entered in the note-ID map under this number
};

TreeItem* AsTreeItem(QTreeWidgetItem* item) {
    return item && item->type() == TreeItem::kType ? static_cast<TreeItem*>(item) : nullptr;
}
const TreeItem* AsTreeItem(const QTreeWidgetItem* item) {
    return item && item->type() == TreeItem::kType ? static_cast<const TreeItem*>(item) : nullptr;
}

CNote* AsNote(CNoteItem* object) {
    return object && object->GetKind() == CNoteItem::kNote ? static_cast<CNote*>(object) : nullptr;
}
CNoteCata* AsCategory(CNoteItem* object) {
    return object && object->GetKind() == CNoteItem::kCategory ? static_cast<CNoteCata*>(object)
                                                               : nullptr;
}

std::string NameOf(const CNoteItem* object) {
    if (!object) return {};
    if (object->GetKind() == CNoteItem::kNote) return static_cast<const CNote*>(object)->Title();
    return static_cast<const CNoteCata*>(object)->Name();
}

int DepthOf(const CNoteCata* category) {
    int depth = 0;
    for (const CNoteCata* p = category->Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

// Levels of categories below category (0 without sub-categories).
int HeightOf(const CNoteCata& category) {
    int height = 0;
    for (const auto& [name, child] : category.Children()) {
        height = std::max(height, 1 + HeightOf(*child));
    }
    return height;
}

// Whether filing these objects in destination would nest categories deeper than a
// notebook file may hold.
bool TooDeep(const std::vector<CNoteItem*>& objects, const CNoteCata& destination) {
    const int base = DepthOf(&destination) + 1;
    return std::any_of(objects.begin(), objects.end(), [base](CNoteItem* object) {
        const CNoteCata* category = AsCategory(object);
        return category && base + HeightOf(*category) > CNoteCataView::kMaxCategoryDepth;
    });
}

bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (; item; item = item->parent()) {
        if (item == ancestor) return true;
    }
    return false;
}

// Keeps the wait cursor up while the tree is built, also when building fails.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Selection changes made by the tree's own bookkeeping are not the user's.
class QuietSelection {
public:
    explicit QuietSelection(bool& flag) : m_flag(flag), m_old(flag) { flag = true; }
    ~QuietSelection() { m_flag = m_old; }
    QuietSelection(const QuietSelection&) = delete;
    QuietSelection& operator=(const QuietSelection&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

}  // namespace

CNoteCataView::CNoteCataView(CTesselyDoc& doc, NotebookWindowOps& window, QWidget* parent)
    : QTreeWidget(parent), m_doc(doc), m_window(window), m_now([] { return std::time(nullptr); }) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setIconSize(QSize(16, 16));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAutoScroll(true);
    setSortingEnabled(false);

    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });

    m_doc.SetTreeView(this);
    // Registered once, whoever else registered the clipboard with this notebook.
    m_doc.RemoveDeletionListener(&AppClipboard());
    m_doc.AddDeletionListener(&AppClipboard());
    RebuildTree();
}

CNoteCataView::~CNoteCataView() {
    // The widget's own teardown changes the current item: no one is to hear of it.
    blockSignals(true);
    m_quietSelection = true;
    m_doc.SetTreeView(nullptr);
    // Without this tree no one tells the clipboard of this notebook's deletions any more,
    // so it must not keep pointers into it.
    m_doc.RemoveDeletionListener(&AppClipboard());
    AppClipboard().ForgetDocument(&m_doc);
    DragSet& drag = AppDragSet();
    if (std::any_of(drag.objects.begin(), drag.objects.end(),
                    [this](const CNoteItem* o) { return o && o->Document() == &m_doc; })) {
        drag.Reset();
    }
}

void CNoteCataView::SetClock(std::function<std::time_t()> now) {
    m_now = now ? std::move(now) : [] { return std::time(nullptr); };
}

// --- Items -----------------------------------------------------------------------

CNoteItem* CNoteCataView::ObjectOf(const QTreeWidgetItem* item) {
    const TreeItem* t = AsTreeItem(item);
    return t ? t->m_object : nullptr;
}

int CNoteCataView::StoredImageOf(const QTreeWidgetItem* item) {
    const TreeItem* t = AsTreeItem(item);
    return t ? t->m_image : -1;
}

int CNoteCataView::ImageOf(const QTreeWidgetItem* item) {
    const TreeItem* t = AsTreeItem(item);
    return t ? t->Shown() : -1;
}

QTreeWidgetItem* CNoteCataView::NewItem(QTreeWidgetItem* parent, const QString& label, int image) {
    auto* item = new TreeItem(label, image, nullptr, 0);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (parent) parent->addChild(item);
    return item;
}

QTreeWidgetItem* CNoteCataView::NewObjectItem(QTreeWidgetItem* parent, CNoteItem* object) {
    int image = kImgCategory;
    if (CNote* note = AsNote(object)) {
        image = note->m_storage == CNote::kStored ? kImgStoredNote : kImgLinkNote;
    }
    auto* item = new TreeItem(QString::fromStdString(NameOf(object)), image, object, 0);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                   Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    if (parent) parent->addChild(item);
    return item;
}

void CNoteCataView::FillCategory(QTreeWidgetItem* item, CNoteCata& category) {
    // SiblingOrder is already the tree's order: by position, sub-categories first.
    for (CNoteItem* object : SiblingOrder(category)) {
        QTreeWidgetItem* child = NewObjectItem(item, object);
        if (CNoteCata* sub = AsCategory(object)) {
            m_categoryItems[sub] = child;
            FillCategory(child, *sub);
        } else {
            EnterNote(child, static_cast<CNote*>(object));
        }
    }
}

void CNoteCataView::EnterNote(QTreeWidgetItem* item, CNote* note) {
    m_noteItems[note] = item;
    m_noteIds[note->m_id] = item;
    if (TreeItem* t = AsTreeItem(item)) t->m_noteId = note->m_id;
}

void CNoteCataView::AddToDateGroups(CNote* note, bool newNote) {
    DateGroupMembership m;
    if (newNote) {
        // A note that arrives now counts as today's, whatever date it carries.
        m.today = m.thisWeek = true;
    } else {
        m = DateGroupsFor(note->m_date, LocalDayAt(m_now()));
    }
    const bool in[3] = {m.today, m.yesterday, m.thisWeek};
    for (int i = 0; i < 3; ++i) {
        if (!in[i] || !m_dateItems[i]) continue;
        m_dateNoteItems[note].push_back(NewObjectItem(m_dateItems[i], note));
    }
}

QTreeWidgetItem* CNoteCataView::GroupItem(int groupCode) const {
    switch (groupCode) {
        case kGroupRecent: return m_recentItem;
        case kGroupToday: return m_dateItems[0];
        case kGroupYesterday: return m_dateItems[1];
        case kGroupThisWeek: return m_dateItems[2];
        case kGroupImport: return m_importItem;
        case kGroupImporting: return m_importingItem;
        case kGroupQueued: return m_queuedItem;
        case kGroupScheduled: return m_scheduledItem;
        case kGroupFailed: return m_failedItem;
        default: return nullptr;
    }
}

void CNoteCataView::RebuildTree() {
    WaitCursor wait;
    QuietSelection quiet(m_quietSelection);
    setUpdatesEnabled(false);
    try {
        clear();
        m_categoryItems.clear();
        m_noteItems.clear();
        m_noteIds.clear();
        m_dateNoteItems.clear();
        m_statusItems.clear();
        m_contextItem = m_lastSelected = m_editItem = nullptr;
        m_editMode = kEditIdle;
        m_dropTarget = QPersistentModelIndex();
        m_rootItem = m_recentItem = m_importItem = nullptr;
        m_importingItem = m_queuedItem = m_failedItem = m_scheduledItem = nullptr;
        std::fill(std::begin(m_dateItems), std::end(m_dateItems), nullptr);

        CNoteCata* root = m_doc.Root();
        // Built apart from the widget and handed over whole: the model then hears of
        // three top-level items instead of every note.
        auto* rootItem = new TreeItem(UiText(kTextNotebook), kImgRoot, root, 0);
        rootItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
        auto* recent = static_cast<TreeItem*>(NewItem(nullptr, UiText(kTextRecent), kImgRecentGroup));
        recent->m_group = kGroupRecent;
        const int dateTexts[3] = {kTextToday, kTextYesterday, kTextThisWeek};
        for (int i = 0; i < 3; ++i) {
            m_dateItems[i] = NewItem(recent, UiText(dateTexts[i]), kImgDateGroup);
            AsTreeItem(m_dateItems[i])->m_group = kGroupToday + i;
        }
        auto* imports = static_cast<TreeItem*>(NewItem(nullptr, UiText(kTextImports), kImgImportGroup));
        imports->m_group = kGroupImport;
        auto group = [imports](int text, int image, int code) {
            auto* item = new TreeItem(UiText(text), image, nullptr, code);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            imports->addChild(item);
            return item;
        };
        m_importingItem = group(kTextImporting, kImgImportingGroup, kGroupImporting);
        m_queuedItem = group(kTextQueued, kImgQueuedGroup, kGroupQueued);
        m_scheduledItem = group(kTextScheduled, kImgScheduledGroup, kGroupScheduled);
        m_failedItem = group(kTextFailed, kImgFailedGroup, kGroupFailed);
        m_rootItem = rootItem;
        m_recentItem = recent;
        m_importItem = imports;

        if (root) {
            root->ForEachNote([this](CNote& note) { AddToDateGroups(&note, false); });
            FillCategory(rootItem, *root);
        }
        addTopLevelItems({rootItem, recent, imports});

        // Every note taking part in importing shows under its state, also one that was
        // queued or running when the tree was built again.
        for (CNote* note : m_doc.ImportList()) RefreshImportState(note);

        g_sortKey = SortKey::Label;
        for (QTreeWidgetItem* item : {m_dateItems[0], m_dateItems[1], m_dateItems[2],
                                      m_failedItem, m_scheduledItem}) {
            item->sortChildren(0, Qt::AscendingOrder);
        }
        g_sortKey = SortKey::Position;
        rootItem->setExpanded(true);
    } catch (...) {
        setUpdatesEnabled(true);
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return;
    }
    setUpdatesEnabled(true);
    m_lastSelected = nullptr;
    m_quietSelection = false;
    setCurrentItem(m_rootItem);
}

QTreeWidgetItem* CNoteCataView::InsertCategoryItem(QTreeWidgetItem* parent, CNoteCata* category) {
    if (!category) return nullptr;
    if (!parent) parent = FindCategoryItem(category->Parent());
    if (!parent) parent = currentItem();
    if (!parent) return nullptr;
    QTreeWidgetItem* item = NewObjectItem(nullptr, category);
    m_categoryItems[category] = item;
    FillCategory(item, *category);
    parent->addChild(item);
    Renumber(parent);
    m_doc.SetModifiedFlag(true);
    return item;
}

QTreeWidgetItem* CNoteCataView::InsertNoteItem(QTreeWidgetItem* parent, CNote* note) {
    if (!note) return nullptr;
    if (!parent) parent = FindCategoryItem(note->Parent());
    if (!parent) parent = currentItem();
    if (!parent) return nullptr;
    QTreeWidgetItem* item = NewObjectItem(parent, note);
    if (InHierarchy(parent) && IsCategoryImage(StoredImageOf(parent))) EnterNote(item, note);
    AddToDateGroups(note, true);
    Renumber(parent);
    m_doc.SetModifiedFlag(true);
    return item;
}

void CNoteCataView::InsertCategoryItem(CNoteCata* category) { InsertCategoryItem(nullptr, category); }
void CNoteCataView::InsertNoteItem(CNote* note) { InsertNoteItem(nullptr, note); }

QTreeWidgetItem* CNoteCataView::FindCategoryItem(const CNoteCata* category) const {
    if (!category) return nullptr;
    if (category == m_doc.Root()) return m_rootItem;
    auto it = m_categoryItems.find(category);
    return it == m_categoryItems.end() ? nullptr : it->second;
}

QTreeWidgetItem* CNoteCataView::FindNoteItem(const CNote* note) const {
    auto it = m_noteItems.find(note);
    return it == m_noteItems.end() ? nullptr : it->second;
}

bool CNoteCataView::InHierarchy(const QTreeWidgetItem* item) const {
    if (!item) return false;
    while (item->parent()) item = item->parent();
    return item == m_rootItem;
}

bool CNoteCataView::UnderGroup(const QTreeWidgetItem* item) const {
    return item && item->parent() && !InHierarchy(item);
}

// Forgets every map entry of a hierarchy item and everything below it. Objects are used
// as keys only: they may be gone already.
void CNoteCataView::ForgetHierarchyItems(QTreeWidgetItem* item) {
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        for (int i = 0; i < current->childCount(); ++i) pending.push_back(current->child(i));
        const TreeItem* t = AsTreeItem(current);
        if (!t || !t->m_object) continue;
        if (t->m_object->GetKind() == CNoteItem::kCategory) {
            auto it = m_categoryItems.find(static_cast<const CNoteCata*>(t->m_object));
            if (it != m_categoryItems.end() && it->second == current) m_categoryItems.erase(it);
        } else {
            auto it = m_noteItems.find(static_cast<const CNote*>(t->m_object));
            if (it != m_noteItems.end() && it->second == current) m_noteItems.erase(it);
            auto id = m_noteIds.find(t->m_noteId);
            if (id != m_noteIds.end() && id->second == current) m_noteIds.erase(id);
        }
    }
}

void CNoteCataView::DeleteTreeItem(QTreeWidgetItem* item) {
    if (!item) return;
    ForgetHierarchyItems(item);
    if (IsWithin(m_contextItem, item)) m_contextItem = nullptr;
    if (IsWithin(m_lastSelected, item)) m_lastSelected = nullptr;
    if (IsWithin(m_editItem, item)) {
        m_editItem = nullptr;
        m_editMode = kEditIdle;
    }
    if (m_dropTarget.isValid() && IsWithin(itemFromIndex(m_dropTarget), item)) {
        m_dropTarget = QPersistentModelIndex();
    }
    delete item;
}

void CNoteCataView::SortChildrenByPosition(QTreeWidgetItem* item) {
    if (!item) return;
    g_sortKey = SortKey::Position;
    item->sortChildren(0, Qt::AscendingOrder);
}

void CNoteCataView::SortChildrenByLabel(QTreeWidgetItem* item) {
    if (!item) return;
    g_sortKey = SortKey::Label;
    item->sortChildren(0, Qt::AscendingOrder);
    g_sortKey = SortKey::Position;
}

void CNoteCataView::Renumber(QTreeWidgetItem* categoryItem) {
    if (!categoryItem) return;
    std::int32_t position = 0;
    for (int i = 0; i < categoryItem->childCount(); ++i) {
        if (CNoteItem* object = ObjectOf(categoryItem->child(i))) object->m_position = position++;
    }
    if (currentItem() == categoryItem) {
        if (CNoteCata* category = AsCategory(ObjectOf(categoryItem))) ShowCounts(*category);
    }
}

void CNoteCataView::ShowCounts(const CNoteCata& category) {
    const auto count = static_cast<long long>(category.Notes().size() + category.Children().size());
    m_window.SetStatusText(UiFormat(kStatusCounts, count));
}

// --- What the document and the other views call ----------------------------------

void CNoteCataView::DropNoteItems(CNote* note, bool withHierarchyItem) {
    if (!note) return;
    m_window.ForgetNote(note);
    m_window.ForgetSearchResult(note);
    if (m_window.CurrentNote() == note) {
        m_window.ShowNote(nullptr, false, NotebookWindowOps::kModeConfigured, false);
    }
    QTreeWidgetItem* before = currentItem();
    {
        QuietSelection quiet(m_quietSelection);
        if (auto it = m_dateNoteItems.find(note); it != m_dateNoteItems.end()) {
            std::vector<QTreeWidgetItem*> items = std::move(it->second);
            m_dateNoteItems.erase(it);
            for (QTreeWidgetItem* item : items) DeleteTreeItem(item);
        }
        if (auto it = m_statusItems.find(note); it != m_statusItems.end()) {
            QTreeWidgetItem* item = it->second;
            m_statusItems.erase(it);
            DeleteTreeItem(item);
        }
        if (withHierarchyItem) DeleteTreeItem(FindNoteItem(note));
    }
    TellSelectionAfter(before);
}

void CNoteCataView::RemoveCategoryItems(CNoteCata* category) {
    if (!category) return;
    QTreeWidgetItem* before = currentItem();
    {
        QuietSelection quiet(m_quietSelection);
        category->ForEachNote([this](CNote& note) { DropNoteItems(&note, false); });
        QTreeWidgetItem* item = FindCategoryItem(category);
        if (item && item != m_rootItem) {
            DeleteTreeItem(item);
        } else if (item) {
            while (item->childCount() > 0) DeleteTreeItem(item->child(0));
        }
    }
    TellSelectionAfter(before);
}

// Items removed quietly may have moved the selection: the window hears once where it
// ended, instead of once for every item on the way (some of them about to go too).
void CNoteCataView::TellSelectionAfter(QTreeWidgetItem* before) {
    if (m_quietSelection || currentItem() == before) return;
    m_lastSelected = nullptr;
    OnCurrentItemChanged(currentItem());
}

CNoteCata* CNoteCataView::CurrentTargetCategory() {
    QTreeWidgetItem* item = currentItem();
    CNoteCata* target = TargetCategoryOf(item);
    if (!target) {
        if (CNote* note = AsNote(ObjectOf(item))) target = note->Parent();
    }
    return target ? target : m_doc.Root();
}

CNoteCata* CNoteCataView::TargetCategoryOf(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    CNoteItem* object = ObjectOf(item);
    if (IsCategoryImage(StoredImageOf(item))) return AsCategory(object);
    if (AsNote(object) && InHierarchy(item)) return object->Parent();
    return nullptr;
}

void CNoteCataView::RelabelItems(CNoteItem* object) {
    if (!object) return;
    const QString label = QString::fromStdString(NameOf(object));
    if (CNoteCata* category = AsCategory(object)) {
        if (QTreeWidgetItem* item = FindCategoryItem(category); item && item != m_rootItem) {
            item->setText(0, label);
        }
        return;
    }
    CNote* note = static_cast<CNote*>(object);
    if (QTreeWidgetItem* item = FindNoteItem(note)) item->setText(0, label);
    if (auto it = m_dateNoteItems.find(note); it != m_dateNoteItems.end()) {
        for (QTreeWidgetItem* item : it->second) item->setText(0, label);
    }
    if (auto it = m_statusItems.find(note); it != m_statusItems.end()) it->second->setText(0, label);
}

void CNoteCataView::RelabelChildItem(CNoteItem* object) { RelabelItems(object); }

void CNoteCataView::DeleteChildItem(CNoteItem* object) {
    QTreeWidgetItem* selected = currentItem();
    if (!selected || !object) return;
    for (int i = 0; i < selected->childCount(); ++i) {
        if (ObjectOf(selected->child(i)) == object) {
            DeleteTreeItem(selected->child(i));
            return;
        }
    }
}

void CNoteCataView::RefreshImportState(CNote* note) {
    if (!note) return;
    QTreeWidgetItem* group = nullptr;
    switch (note->GetImportState()) {
        case CNote::kImporting: group = m_importingItem; break;
        case CNote::kQueued: group = m_queuedItem; break;
        case CNote::kFailed: group = m_failedItem; break;
        case CNote::kScheduled: group = m_scheduledItem; break;
        default: break;
    }
    auto it = m_statusItems.find(note);
    QTreeWidgetItem* old = it == m_statusItems.end() ? nullptr : it->second;
    if (old && old->parent() == group) {
        old->setText(0, QString::fromStdString(note->Title()));
    } else {
        const bool wasSelected = old && currentItem() == old;
        if (old) {
            m_statusItems.erase(it);
            QuietSelection quiet(m_quietSelection);
            DeleteTreeItem(old);
        }
        if (group) {
            QTreeWidgetItem* item = NewObjectItem(group, note);
            m_statusItems[note] = item;
            if (wasSelected) {
                m_lastSelected = item;
                setCurrentItem(item);
            }
        }
    }
    if (ObjectOf(currentItem()) == note) {
        m_window.ShowNote(note, false, NotebookWindowOps::kModeConfigured, false);
    }
}

// --- Deleting ----------------------------------------------------------------------

bool CNoteCataView::WriteProtected() const { return m_doc.Protection().IsWriteProtected(); }

bool CNoteCataView::RefuseWhenProtected() {
    if (!WriteProtected()) return false;
    m_doc.Messages().ShowMessage(msg::kWriteProtected);
    return true;
}

bool CNoteCataView::DeleteNote(CNote* note, bool confirm) {
    if (!note || RefuseWhenProtected()) return false;
    if (confirm && m_doc.Messages().ShowMessage(kAskDeleteNote, MessageButtons::YesNo,
                                                {note->Title()}) != MessageAnswer::Yes) {
        return false;
    }
    CNoteCata* parent = note->Parent();
    if (!parent || parent->FindNote(note->Title()) != note) return false;

    note->m_deletionMark = 1;
    const CNote::ImportState state = note->GetImportState();
    const bool wasImporting = state == CNote::kImporting || note->m_importTask;
    if (state == CNote::kQueued || state == CNote::kImporting) note->StopImport();
    const CNote::ImportState stopped = note->GetImportState();
    note->SetImportState(CNote::kBeingDeleted);
    if (m_window.CurrentNote() == note || SelectedObject() == note) {
        m_window.ShowNote(nullptr, false, NotebookWindowOps::kModeConfigured, false);
    }
    try {
        // The full delete path: items here and in the list, clipboard, import list.
        m_doc.DeleteItem(note);
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        if (note->Parent() == parent && parent->FindNote(note->Title()) == note) {
            note->SetImportState(stopped);
            note->m_deletionMark = 0;
            m_window.ShowNote(note, false, NotebookWindowOps::kModeConfigured, false);
        }
        return false;
    }
    if (wasImporting) {
        if (ImportQueue* queue = m_window.Queue()) queue->StartQueuedImports();
    }
    return true;
}

bool CNoteCataView::DeleteCategory(CNoteCata* category, bool confirm) {
    if (!category || RefuseWhenProtected()) return false;
    CNoteCata* parent = category->Parent();
    if (!parent || parent->FindChild(category->Name()) != category) return false;
    if (confirm && m_doc.Messages().ShowMessage(kAskDeleteCategory, MessageButtons::YesNo,
                                                {category->Name()}) != MessageAnswer::Yes) {
        return false;
    }
    try {
        // Tells the tree (RemoveCategoryItems), the list and the clipboard, and takes
        // every note below off the import list before anything is destroyed.
        m_doc.DeleteItem(category);
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
    if (ImportQueue* queue = m_window.Queue()) queue->StartQueuedImports();
    return true;
}

void CNoteCataView::DeleteByImportState(CNote* note, int state) {
    if (note) {
        DeleteNote(note, false);
        return;
    }
    const std::vector<CNote*> snapshot = m_doc.ImportList();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // Deleting one note may have taken others off the list: use only those still on it.
        const auto& live = m_doc.ImportList();
        if (std::find(live.begin(), live.end(), *it) == live.end()) continue;
        if ((*it)->GetImportState() == state) DeleteNote(*it, false);
    }
}

void CNoteCataView::DeleteByImportState(int state) { DeleteByImportState(nullptr, state); }

// --- Selection -----------------------------------------------------------------------

void CNoteCataView::OnCurrentItemChanged(QTreeWidgetItem* current) {
    if (m_quietSelection || current == m_lastSelected) {
        m_lastSelected = current;
        return;
    }
    m_lastSelected = current;
    m_contextItem = nullptr;
    if (!current) return;
    CNoteItem* object = ObjectOf(current);
    const int image = StoredImageOf(current);
    if (IsCategoryImage(image)) {
        if (CNoteCata* category = AsCategory(object)) {
            m_window.ShowCategoryList(category);
            ShowCounts(*category);
            m_window.MakeCurrentNotebook();
        }
    } else if (IsNoteImage(image)) {
        if (CNote* note = AsNote(object)) {
            m_window.ShowNote(note, false, NotebookWindowOps::kModeConfigured, false);
            m_window.MakeCurrentNotebook();
        }
    } else if (const TreeItem* t = AsTreeItem(current)) {
        m_window.ShowGroupList(t->m_group);
    }
}

bool CNoteCataView::SelectNote(CNoteItem* object, bool notify, bool underSelection) {
    if (!object) return false;
    QTreeWidgetItem* item = nullptr;
    if (underSelection) {
        QTreeWidgetItem* selected = currentItem();
        if (selected && ObjectOf(selected) == object) {
            item = selected;
        } else if (selected) {
            for (int i = 0; i < selected->childCount() && !item; ++i) {
                if (ObjectOf(selected->child(i)) == object) item = selected->child(i);
            }
        }
    } else if (CNoteCata* category = AsCategory(object)) {
        item = FindCategoryItem(category);
    } else {
        item = FindNoteItem(static_cast<CNote*>(object));
    }
    if (!item) return false;
    if (!notify) m_lastSelected = item;
    setCurrentItem(item);
    scrollToItem(item);
    viewport()->update();
    return true;
}

bool CNoteCataView::SelectChildItem(CNoteItem* object, bool notify) {
    QTreeWidgetItem* selected = currentItem();
    if (!selected || !object) return false;
    for (int i = 0; i < selected->childCount(); ++i) {
        QTreeWidgetItem* child = selected->child(i);
        if (ObjectOf(child) != object) continue;
        if (!notify) m_lastSelected = child;
        setCurrentItem(child);
        scrollToItem(child);
        return true;
    }
    return false;
}

void CNoteCataView::SelectObject(CNoteItem* object, bool notify) { SelectNote(object, notify, false); }

void CNoteCataView::SelectGroup(int groupCode) {
    if (QTreeWidgetItem* group = GroupItem(groupCode)) {
        setCurrentItem(group);
        scrollToItem(group);
    }
}

bool CNoteCataView::SelectNoteById(std::uint32_t id) {
    auto it = m_noteIds.find(id);
    if (it == m_noteIds.end()) return false;
    setCurrentItem(it->second);
    scrollToItem(it->second);
    return true;
}

CNoteItem* CNoteCataView::SelectedObject() const { return ObjectOf(currentItem()); }

int CNoteCataView::SelectedImage() const { return ImageOf(currentItem()); }

bool CNoteCataView::SelectAdjacentNote(bool forward) {
    QTreeWidgetItem* start = currentItem();
    if (!start) return false;
    auto sibling = [this, forward](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        QTreeWidgetItem* parent = item->parent();
        const int index = (parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item)) +
                          (forward ? 1 : -1);
        if (index < 0) return nullptr;
        return parent ? parent->child(index) : topLevelItem(index);
    };
    auto climb = [&sibling](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) {
            if (QTreeWidgetItem* s = sibling(p)) return s;
        }
        return nullptr;
    };
    QTreeWidgetItem* next = start;
    if (IsNoteImage(StoredImageOf(start))) {
        next = sibling(start);
        if (!next) next = climb(start);
    }
    while (next) {
        if (IsNoteImage(StoredImageOf(next))) {
            setCurrentItem(next);
            scrollToItem(next);
            return true;
        }
        if (next->childCount() > 0) {
            next = next->child(forward ? 0 : next->childCount() - 1);
        } else {
            QTreeWidgetItem* s = sibling(next);
            next = s ? s : climb(next);
        }
    }
    return false;
}

// --- Commands --------------------------------------------------------------------

QTreeWidgetItem* CNoteCataView::CommandItem() const {
    return m_contextItem ? m_contextItem : currentItem();
}

bool CNoteCataView::Execute(int commandId) {
    using namespace cmd;
    static constexpr int kHandled[] = {
        kCataNew, kItemDelete, kNoteNew, kItemRename, kNoteImport, kItemCopy, kItemCut,
        kItemPaste, kNoteProperties, kCataEmpty, kImportLater, kImportNow, kImportCancel,
        kImportAllLater, kImportAllNow, kImportCancelAll, kImportDeleteAll, kNoteBrowse,
        kNoteEdit, kNoteReimport, kNoteShowSource, kCataResort, kExportToFolder,
        kNoteOpenExternal, kGoNextNote, kGoPrevNote};
    if (std::find(std::begin(kHandled), std::end(kHandled), commandId) == std::end(kHandled)) {
        return false;
    }
    QTreeWidgetItem* item = CommandItem();
    try {
        RunCommand(commandId, item);
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
    }
    m_contextItem = nullptr;
    return true;
}

bool CNoteCataView::RunCommand(int id, QTreeWidgetItem* item) {
    using namespace cmd;
    if (id == kGoNextNote || id == kGoPrevNote) return SelectAdjacentNote(id == kGoNextNote);
    if (WriteProtected()) {
        switch (id) {
            case kNoteProperties: case kNoteBrowse: case kNoteShowSource: case kCataResort:
            case kItemCopy: case kExportToFolder:
                break;
            case kItemCut:
                return false;
            default:
                m_doc.Messages().ShowMessage(msg::kWriteProtected);
                return false;
        }
    }
    if (id == kNoteImport) {
        m_window.RequestImport();
        return true;
    }
    if (!item) return false;
    CNoteItem* object = ObjectOf(item);
    CNote* note = IsNoteImage(StoredImageOf(item)) ? AsNote(object) : nullptr;
    CNoteCata* category = IsCategoryImage(StoredImageOf(item)) ? AsCategory(object) : nullptr;

    switch (id) {
        case kCataNew:
        case kNoteNew:
            StartNewItem(item, id == kCataNew);
            return true;
        case kItemDelete: return DeleteItemOf(item);
        case kItemRename:
            if (!object || category == m_doc.Root()) return false;
            m_editMode = kEditRename;
            m_editItem = item;
            editItem(item);
            return true;
        case kItemCopy:
        case kItemCut:
            if (note) AppClipboard().SetNote(note, id == kItemCut);
            else if (category && category != m_doc.Root()) AppClipboard().SetCategory(category, id == kItemCut);
            return true;
        case kItemPaste: {
            if (!category || AppClipboard().ContentKind() == NoteClipboard::kEmpty) return false;
            std::vector<CNoteItem*> held(AppClipboard().Categories().begin(),
                                         AppClipboard().Categories().end());
            if (TooDeep(held, *category)) {
                m_doc.Messages().ShowMessage(msg::kGenericFailure);
                return false;
            }
            CNoteItem* selected = SelectedObject();
            std::vector<QTreeWidgetItem*> touched{item};
            bool pasted = false;
            {
                QuietSelection quiet(m_quietSelection);
                pasted = AppClipboard().Paste(*category, m_doc, m_window.Queue(),
                                              PlacementHooks(&touched));
            }
            // Pasted notes waiting for an import joined the import list after their items.
            for (CNote* waiting : m_doc.ImportList()) RefreshImportState(waiting);
            AfterMove(touched, selected);
            if (pasted && SelectedObject() == category) m_window.ShowCategoryList(category);
            return pasted;
        }
        case kNoteProperties:
            if (note) m_window.ShowNoteProperties(note);
            return true;
        case kCataEmpty:
            EmptyCategoryOf(item);
            return true;
        case kImportLater: case kImportNow: case kImportCancel: case kImportAllLater:
        case kImportAllNow: case kImportCancelAll: case kImportDeleteAll:
            return RunImportCommand(id, item);
        case kNoteBrowse:
        case kNoteEdit:
            if (!note) return false;
            SelectNote(note, false, false);
            m_window.ShowNote(note, false,
                              id == kNoteEdit ? NotebookWindowOps::kModeEdit : NotebookWindowOps::kModeBrowse,
                              false);
            return true;
        case kNoteReimport:
            if (note) m_window.RequestReimport({note});
            return true;
        case kNoteShowSource:
            if (!note) return false;
            SelectNote(note, false, false);
            m_window.ShowNote(note, false, NotebookWindowOps::kModeBrowse, true);
            return true;
        case kCataResort:
            SortChildrenByPosition(item);
            return true;
        case kExportToFolder:
            if (object) m_window.ExportSelectionToFolder({object});
            return true;
        case kNoteOpenExternal:
            if (!note) return false;
            SelectNote(note, false, false);
            m_window.OpenExternal(note);
            m_window.ShowNote(nullptr, false, NotebookWindowOps::kModeConfigured, false);
            return true;
        default: return false;
    }
}

void CNoteCataView::StartNewItem(QTreeWidgetItem* item, bool category) {
    CNoteCata* target = TargetCategoryOf(item);
    QTreeWidgetItem* parent = FindCategoryItem(target);
    if (!target || !parent) return;
    if (category && DepthOf(target) + 1 > kMaxCategoryDepth) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return;
    }
    // One new item at a time: an earlier one still waiting for its name goes.
    if (m_editItem && !ObjectOf(m_editItem)) DeleteTreeItem(m_editItem);
    // A placeholder without an object until the edit ends with a free name.
    QTreeWidgetItem* fresh = NewItem(parent, UiText(category ? kTextNewCategory : kTextNewNote),
                                     category ? kImgCategory : kImgStoredNote);
    fresh->setFlags(fresh->flags() | Qt::ItemIsEditable);
    parent->setExpanded(true);
    m_editMode = category ? kEditNewCategory : kEditNewNote;
    m_editItem = fresh;
    scrollToItem(fresh);
    editItem(fresh);
}

bool CNoteCataView::DeleteItemOf(QTreeWidgetItem* item) {
    CNoteItem* object = ObjectOf(item);
    const int image = StoredImageOf(item);
    if (!object) {
        // A new item whose edit has not ended yet.
        if (image >= kImgCategory && image <= kImgStoredNote) DeleteTreeItem(item);
        return true;
    }
    if (CNote* note = IsNoteImage(image) ? AsNote(object) : nullptr) return DeleteNote(note, true);
    if (image == kImgCategory) return DeleteCategory(AsCategory(object), true);
    return false;
}

void CNoteCataView::EmptyCategoryOf(QTreeWidgetItem* item) {
    CNoteCata* category = IsCategoryImage(StoredImageOf(item)) ? AsCategory(ObjectOf(item)) : nullptr;
    if (!category) return;
    SelectNote(category, true, false);
    if (m_doc.Messages().ShowMessage(kAskEmpty, MessageButtons::YesNo,
                                     {item->text(0).toStdString()}) != MessageAnswer::Yes) {
        return;
    }
    QTreeWidgetItem* categoryItem = FindCategoryItem(category);
    QTreeWidgetItem* before = currentItem();
    {
        QuietSelection quiet(m_quietSelection);
        for (const auto& [name, child] : category->Children()) RemoveCategoryItems(child.get());
        for (const auto& [title, note] : category->Notes()) DropNoteItems(note.get(), true);
        // The clipboard and the import list hear of every object inside before it goes.
        category->EmptyCategory();
        if (categoryItem) {
            while (categoryItem->childCount() > 0) DeleteTreeItem(categoryItem->child(0));
        }
    }
    TellSelectionAfter(before);
    m_doc.SetModifiedFlag(true);
    if (ImportQueue* queue = m_window.Queue()) queue->StartQueuedImports();
    if (SelectedObject() == category) {
        m_window.ShowCategoryList(category);
        ShowCounts(*category);
    }
}

bool CNoteCataView::RunImportCommand(int id, QTreeWidgetItem* item) {
    using namespace cmd;
    const int image = StoredImageOf(item);
    const int parentImage = StoredImageOf(item->parent());
    CNote* note = IsNoteImage(image) ? AsNote(ObjectOf(item)) : nullptr;
    ImportQueue* queue = m_window.Queue();
    auto refreshAll = [this] {
        for (CNote* waiting : std::vector<CNote*>(m_doc.ImportList())) RefreshImportState(waiting);
    };
    auto selectGroup = [this, item] {
        m_contextItem = nullptr;
        setCurrentItem(item);
    };
    if (id == kImportDeleteAll) {
        int state = -1;
        switch (image) {
            case kImgImportingGroup: state = CNote::kImporting; break;
            case kImgQueuedGroup: state = CNote::kQueued; break;
            case kImgFailedGroup: state = CNote::kFailed; break;
            case kImgScheduledGroup: state = CNote::kScheduled; break;
            default: return false;
        }
        selectGroup();
        if (m_doc.Messages().ShowMessage(kAskEmpty, MessageButtons::YesNo,
                                         {item->text(0).toStdString()}) != MessageAnswer::Yes) {
            return false;
        }
        DeleteByImportState(nullptr, state);
        return true;
    }
    if (!queue) return false;
    switch (id) {
        case kImportLater:
            if (!note || (parentImage != kImgQueuedGroup && parentImage != kImgFailedGroup)) return false;
            queue->ImportLater(note);
            break;
        case kImportNow:
            if (!note || (parentImage != kImgFailedGroup && parentImage != kImgScheduledGroup)) return false;
            queue->ImportNow(note);
            break;
        case kImportCancel:
            if (!note || parentImage != kImgImportingGroup) return false;
            queue->CancelImport(note);
            break;
        case kImportAllLater:
            if (image == kImgQueuedGroup) queue->QueueAllLater();
            else if (image == kImgFailedGroup) queue->FailedAllLater();
            else return false;
            selectGroup();
            break;
        case kImportAllNow:
            if (image == kImgScheduledGroup) queue->ScheduledAllNow();
            else if (image == kImgFailedGroup) queue->FailedAllNow();
            else return false;
            selectGroup();
            break;
        case kImportCancelAll:
            if (image != kImgImportingGroup) return false;
            selectGroup();
            queue->CancelImport(nullptr);
            break;
        default: return false;
    }
    refreshAll();
    if (note) RefreshImportState(note);
    return true;
}

bool CNoteCataView::IsCommandEnabled(int id) const {
    using namespace cmd;
    const QTreeWidgetItem* item = CommandItem();
    if (!item) return false;
    const int image = StoredImageOf(item);
    const int parent = StoredImageOf(item->parent());
    const bool wp = WriteProtected();
    if (wp && id != kNoteProperties && id != kNoteShowSource && id != kCataResort &&
        id != kNoteOpenExternal) {
        return false;
    }
    const bool category = IsCategoryImage(image);
    const bool note = IsNoteImage(image);
    const bool object = image >= kImgCategory && image <= kImgStoredNote;
    switch (id) {
        case kCataNew: case kCataEmpty: return category;
        case kItemDelete: case kItemRename: return object;
        case kNoteNew: return category || (note && InHierarchy(item));
        case kNoteImport: return true;
        case kItemCopy: case kItemCut: return object;
        case kItemPaste: return category && AppClipboard().ContentKind() != NoteClipboard::kEmpty;
        case kNoteProperties: return note;
        case kImportLater: return parent == kImgQueuedGroup || parent == kImgFailedGroup;
        case kImportNow: return parent == kImgFailedGroup || parent == kImgScheduledGroup;
        case kImportCancel: return parent == kImgImportingGroup;
        case kImportAllLater: return image == kImgQueuedGroup || image == kImgFailedGroup;
        case kImportAllNow: return image == kImgFailedGroup || image == kImgScheduledGroup;
        case kImportCancelAll: return image == kImgImportingGroup;
        case kImportDeleteAll: return image >= kImgImportingGroup && image <= kImgScheduledGroup;
        case kNoteBrowse: return note;
        case kNoteEdit: case kNoteOpenExternal: return image == kImgStoredNote;
        case kNoteReimport: return note;
        case kNoteShowSource: {
            const CNote* n = note ? AsNote(ObjectOf(item)) : nullptr;
            return image == kImgStoredNote && n && n->m_storage == CNote::kStored && !n->m_source.empty();
        }
        case kCataResort:
            return image != kImgStoredNote && image != kImgRecentGroup && image != kImgImportGroup;
        case kExportToFolder: return image >= kImgRoot && image <= kImgStoredNote;
        case kGoNextNote: case kGoPrevNote: return true;
        default: return false;
    }
}

bool CNoteCataView::IsMenuCommandEnabled(int id, const QTreeWidgetItem* item) const {
    using namespace cmd;
    if (!item) return false;
    const int image = StoredImageOf(item);
    const int parent = StoredImageOf(item->parent());
    const bool wp = WriteProtected();
    const bool category = IsCategoryImage(image);
    const bool note = IsNoteImage(image);
    const bool object = image >= kImgCategory && image <= kImgStoredNote;
    switch (id) {
        case kCataNew: case kCataEmpty: return !wp && category;
        case kNoteNew: case kNoteImport:
            return !wp && ((image >= kImgRoot && image <= kImgLinkNote) ||
                           (image == kImgStoredNote && parent != kImgDateGroup));
        case kItemDelete: case kItemRename: case kItemCut: return !wp && object;
        case kItemCopy: return object;
        case kItemPaste: return !wp && category && AppClipboard().ContentKind() != NoteClipboard::kEmpty;
        case kNoteProperties: return note;
        case kImportLater: return parent == kImgQueuedGroup || parent == kImgFailedGroup;
        case kImportNow: return !wp && (parent == kImgFailedGroup || parent == kImgScheduledGroup);
        case kImportCancel: return parent == kImgImportingGroup;
        case kImportAllLater: return image == kImgQueuedGroup || image == kImgFailedGroup;
        case kImportAllNow: return !wp && (image == kImgFailedGroup || image == kImgScheduledGroup);
        case kImportCancelAll: return image == kImgImportingGroup;
        case kImportDeleteAll: return !wp && image >= kImgImportingGroup && image <= kImgScheduledGroup;
        case kNoteReimport: case kNoteEdit: return !wp && note;
        case kNoteBrowse: case kNoteOpenExternal: return note;
        case kNoteShowSource: return image == kImgStoredNote;
        case kCataResort:
            return image != kImgStoredNote && image != kImgRecentGroup && image != kImgImportGroup;
        case kExportToFolder: return image >= kImgRoot && image <= kImgStoredNote;
        default: return false;
    }
}

QMenu* CNoteCataView::CreateContextMenu(QTreeWidgetItem* item, QWidget* parent) {
    using namespace cmd;
    // In the order of the menu's sections; 0 separates them.
    static constexpr int kLayout[] = {
        kCataNew, kCataEmpty, kNoteNew, kNoteImport, 0, kItemDelete, kItemRename, 0, kItemCut,
        kItemCopy, kItemPaste, 0, kNoteProperties, 0, kImportLater, kImportNow, kImportCancel,
        kImportAllLater, kImportAllNow, kImportCancelAll, kImportDeleteAll, 0, kNoteReimport,
        kNoteEdit, kNoteBrowse, kNoteOpenExternal, kNoteShowSource, 0, kCataResort,
        kExportToFolder};
    auto* menu = new QMenu(parent);
    const QPersistentModelIndex target(indexFromItem(item));
    for (int id : kLayout) {
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(UiText(id));
        action->setData(id);
        action->setEnabled(IsMenuCommandEnabled(id, item));
        connect(action, &QAction::triggered, this, [this, id, target] {
            m_contextItem = target.isValid() ? itemFromIndex(target) : nullptr;
            Execute(id);
        });
    }
    return menu;
}

// --- Label editing ---------------------------------------------------------------

bool CNoteCataView::BeginLabelEdit(QTreeWidgetItem* item) {
    const int image = StoredImageOf(item);
    if (WriteProtected() || image < kImgCategory || image > kImgStoredNote) return false;
    if (m_editMode == kEditIdle) m_editMode = kEditRename;
    m_editItem = item;
    return true;
}

bool CNoteCataView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool starts = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (!starts) return QTreeWidget::edit(index, trigger, event);
    QTreeWidgetItem* item = itemFromIndex(index);
    const int image = StoredImageOf(item);
    if (WriteProtected() || image < kImgCategory || image > kImgStoredNote) return false;
    // A click on the selected item only arms a timer that comes back here.
    if (trigger == SelectedClicked) return QTreeWidget::edit(index, trigger, event);
    if (!BeginLabelEdit(item)) return false;
    m_editCommitted = false;
    const bool started = QTreeWidget::edit(index, trigger, event);
    m_editor = started ? indexWidget(index) : nullptr;
    if (!started && m_editMode == kEditRename) {
        m_editMode = kEditIdle;
        m_editItem = nullptr;
    }
    return started;
}

void CNoteCataView::commitData(QWidget* editor) {
    // The name is filed by FinishLabelEdit, not written into the item by the delegate.
    if (editor != m_editor) return;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        m_editText = line->text();
        m_editCommitted = true;
    }
}

void CNoteCataView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!editor || editor != m_editor) {
        QTreeWidget::closeEditor(editor, hint);
        return;
    }
    m_editor = nullptr;
    QTreeWidgetItem* item = m_editItem;
    const QString text = m_editText;
    const bool committed = m_editCommitted && hint != QAbstractItemDelegate::RevertModelCache;
    m_editCommitted = false;
    m_editText.clear();
    QTreeWidget::closeEditor(editor, hint);
    if (item) FinishLabelEdit(item, text, !committed);
}

void CNoteCataView::ReopenEdit(QTreeWidgetItem* item) {
    m_editItem = item;
    const QPersistentModelIndex index(indexFromItem(item));
    QTimer::singleShot(0, this, [this, index] {
        if (!index.isValid()) return;
        QTreeWidgetItem* again = itemFromIndex(index);
        if (again && again == m_editItem) editItem(again);
    });
}

CNoteCataView::EditResult CNoteCataView::FinishLabelEdit(QTreeWidgetItem* item, const QString& text,
                                                         bool cancelled) {
    if (!item) return EditResult::Refused;
    EditMode mode = m_editMode;
    m_editItem = nullptr;
    m_editor = nullptr;
    m_editMode = kEditIdle;
    CNoteItem* object = ObjectOf(item);
    // A filed object is only ever renamed, whatever mode a lost edit left behind.
    if (object) mode = kEditRename;
    const bool fresh = mode == kEditNewNote || mode == kEditNewCategory;
    const QString label = cancelled ? item->text(0) : text;

    try {
        if (RefuseWhenProtected()) {
            if (fresh) DeleteTreeItem(item);
            return fresh ? EditResult::Removed : EditResult::Refused;
        }
        if (fresh) {
            CNoteCata* parent = AsCategory(ObjectOf(item->parent()));
            if (!parent) {
                DeleteTreeItem(item);
                return EditResult::Removed;
            }
            const std::string name = label.toStdString();
            const bool taken = mode == kEditNewNote ? parent->HasNote(name) : parent->HasChild(name);
            if ((name.empty() || taken) && cancelled) {
                // Given up on a name that cannot be filed: no endless reopening.
                DeleteTreeItem(item);
                return EditResult::Removed;
            }
            if (name.empty() || taken) {
                // Only a taken note title is explained; a category's edit just reopens.
                if (taken && mode == kEditNewNote) m_doc.Messages().ShowMessage(msg::kNameTaken);
                item->setText(0, label);
                m_editMode = mode;
                ReopenEdit(item);
                return EditResult::Reopened;
            }
            auto* t = AsTreeItem(item);
            if (mode == kEditNewNote) {
                CNote* note = parent->NewNote(name);
                if (!note) {
                    DeleteTreeItem(item);
                    return EditResult::Removed;
                }
                note->m_strExt = "htm";
                note->SetDocument(&m_doc);
                t->m_object = note;
                t->m_image = kImgStoredNote;
                item->setText(0, label);
                EnterNote(item, note);
                AddToDateGroups(note, true);
                Renumber(item->parent());
                m_doc.SetModifiedFlag(true);
                SelectNote(note, false, false);
                m_window.ShowNote(note, true, NotebookWindowOps::kModeEdit, false);
            } else {
                CNoteCata* category = parent->NewChild(name);
                if (!category) {
                    DeleteTreeItem(item);
                    return EditResult::Removed;
                }
                t->m_object = category;
                item->setText(0, label);
                m_categoryItems[category] = item;
                SelectNote(category, true, false);
                Renumber(item->parent());
                m_doc.SetModifiedFlag(true);
            }
            return EditResult::Accepted;
        }

        if (cancelled || !object) return EditResult::Refused;
        const std::string name = label.toStdString();
        if (name.empty()) return EditResult::Refused;
        if (name == NameOf(object)) return EditResult::Accepted;
        if (CNoteCata* category = AsCategory(object)) {
            if (!category->Rename(name)) return EditResult::Refused;
        } else if (!static_cast<CNote*>(object)->Rename(name)) {
            return EditResult::Refused;
        }
        RelabelItems(object);
        m_doc.SetModifiedFlag(true);
        return EditResult::Accepted;
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        if (fresh && !ObjectOf(item)) DeleteTreeItem(item);
        return EditResult::Refused;
    }
}

// --- Moves, paste and drag and drop -----------------------------------------------

void CNoteCataView::PlaceObjectItem(CNoteItem& object, std::vector<QTreeWidgetItem*>* touched) {
    QTreeWidgetItem* destination = FindCategoryItem(object.Parent());
    // Throwing makes the caller put the object back where its item still is.
    if (!destination) throw std::runtime_error("no tree item for the destination");
    CNoteCata* category = AsCategory(&object);
    QTreeWidgetItem* existing = category ? FindCategoryItem(category)
                                         : FindNoteItem(static_cast<CNote*>(&object));
    if (existing && existing->parent()) {
        // The same object moved: its item moves with everything below it.
        QTreeWidgetItem* oldParent = existing->parent();
        if (touched) touched->push_back(oldParent);
        oldParent->removeChild(existing);
        try {
            destination->addChild(existing);
        } catch (...) {
            oldParent->addChild(existing);  // the object goes back there too
            throw;
        }
    } else if (category) {
        InsertCategoryItem(destination, category);
        category->ForEachNote([this](CNote& note) { AddToDateGroups(&note, true); });
    } else {
        InsertNoteItem(destination, static_cast<CNote*>(&object));
    }
    if (touched) touched->push_back(destination);
}

TreeInsertHooks CNoteCataView::PlacementHooks(std::vector<QTreeWidgetItem*>* touched) {
    TreeInsertHooks hooks;
    hooks.insertNote = [this, touched](CNote& note) { PlaceObjectItem(note, touched); };
    hooks.insertCategory = [this, touched](CNoteCata& category) { PlaceObjectItem(category, touched); };
    return hooks;
}

void CNoteCataView::AfterMove(const std::vector<QTreeWidgetItem*>& touched, CNoteItem* keepSelected) {
    QuietSelection quiet(m_quietSelection);
    std::vector<QTreeWidgetItem*> done;
    for (QTreeWidgetItem* item : touched) {
        if (!item || std::find(done.begin(), done.end(), item) != done.end()) continue;
        done.push_back(item);
        SortChildrenByPosition(item);
    }
    if (keepSelected) {
        QTreeWidgetItem* item = AsCategory(keepSelected) ? FindCategoryItem(AsCategory(keepSelected))
                                                         : FindNoteItem(AsNote(keepSelected));
        if (item && item != currentItem()) setCurrentItem(item);
    }
    m_lastSelected = currentItem();
    viewport()->update();
}

bool CNoteCataView::DropObjects(CNoteCata& destination, CNoteItem* anchor) {
    std::vector<CNoteItem*> objects = AppDragSet().objects;
    if (TooDeep(objects, destination)) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
    std::vector<CNoteCata*> sources;
    for (CNoteItem* object : objects) {
        if (object && object->Parent()) sources.push_back(object->Parent());
    }
    CNoteItem* selected = SelectedObject();
    std::vector<QTreeWidgetItem*> touched{FindCategoryItem(&destination)};
    int moved = 0;
    {
        QuietSelection quiet(m_quietSelection);
        moved = MoveObjects(objects, destination, anchor, PlacementHooks(&touched));
    }
    AfterMove(touched, selected);
    if (moved > 0) {
        CNoteCata* shown = AsCategory(selected);
        if (shown && (shown == &destination ||
                      std::find(sources.begin(), sources.end(), shown) != sources.end())) {
            m_window.ShowCategoryList(shown);
        }
    }
    return moved > 0;
}

bool CNoteCataView::DropOn(QTreeWidgetItem* target, bool into) {
    const DragSet& drag = AppDragSet();
    if (!target || drag.objects.empty()) return false;
    try {
        if (RefuseWhenProtected()) return false;
        CNoteItem* targetObject = ObjectOf(target);
        for (CNoteItem* object : drag.objects) {
            CNoteCata* category = AsCategory(object);
            const bool inside = targetObject && category && targetObject->Parent() &&
                                (targetObject->Parent() == category ||
                                 targetObject->Parent()->IsDescendantOf(category));
            if (object == targetObject || inside) {
                m_doc.Messages().ShowMessage(msg::kIntoOwnSubtree);
                return false;
            }
        }
        if (!targetObject || !InHierarchy(target)) return false;
        const int image = StoredImageOf(target);
        if (image == kImgRoot || (into && image == kImgCategory)) {
            return DropObjects(*AsCategory(targetObject), nullptr);
        }
        CNoteCata* parent = targetObject->Parent();
        if (!parent) return false;
        return DropObjects(*parent, targetObject);
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
}

bool CNoteCataView::DropDraggedInto(CNoteCata* category) {
    QTreeWidgetItem* item = FindCategoryItem(category);
    return item && DropOn(item, true);
}

void CNoteCataView::startDrag(Qt::DropActions) {
    QTreeWidgetItem* item = currentItem();
    CNoteItem* object = ObjectOf(item);
    const int image = StoredImageOf(item);
    // Neither the root, groups, notes under a group nor anything of a protected notebook.
    if (!object || image == kImgRoot || !InHierarchy(item) || WriteProtected()) return;
    DragSet& drag = AppDragSet();
    drag.Reset();
    drag.dragging = true;
    drag.sourceParent = object->Parent();
    drag.objects = {object};
    m_window.SetStatusText(UiText(kStatusDragging));

    auto* mime = new QMimeData;
    mime->setData(kDragMimeType, QByteArray::number(static_cast<qulonglong>(
                                     reinterpret_cast<quintptr>(&m_doc))));
    auto* qdrag = new QDrag(this);
    qdrag->setMimeData(mime);
    qdrag->setPixmap(TreeImage(ImageOf(item)).pixmap(16, 16));
    qdrag->exec(Qt::MoveAction);

    m_window.SetStatusText(QString());
    ClearDropMarker();
    AppDragSet().Reset();
}

void CNoteCataView::UpdateDropMarker(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    if (!item || !ObjectOf(item) || !InHierarchy(item)) {
        ClearDropMarker();
        return;
    }
    const int image = StoredImageOf(item);
    bool into = false;
    if (image == kImgRoot) {
        into = true;
    } else if (image == kImgCategory) {
        // On the label or right of it: into; on the picture or left of it: after.
        into = pos.x() >= visualItemRect(item).left() + iconSize().width();
    }
    const QPersistentModelIndex index(indexFromItem(item));
    if (index != m_dropTarget || into != m_dropInto) {
        m_dropTarget = index;
        m_dropInto = into;
        viewport()->update();
    }
}

void CNoteCataView::ClearDropMarker() {
    if (!m_dropTarget.isValid()) return;
    m_dropTarget = QPersistentModelIndex();
    viewport()->update();
}

void CNoteCataView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kDragMimeType) && AppDragSet().dragging) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CNoteCataView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class scrolls near the edges; whether to accept is decided here.
    QTreeWidget::dragMoveEvent(event);
    if (!event->mimeData()->hasFormat(kDragMimeType) || !AppDragSet().dragging) {
        event->ignore();
        return;
    }
    UpdateDropMarker(event->position().toPoint());
    if (m_dropTarget.isValid()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CNoteCataView::dragLeaveEvent(QDragLeaveEvent* event) {
    ClearDropMarker();
    QTreeWidget::dragLeaveEvent(event);
}

void CNoteCataView::dropEvent(QDropEvent* event) {
    // Never the base class: it would move the items by itself.
    if (!event->mimeData()->hasFormat(kDragMimeType) || !AppDragSet().dragging) {
        event->ignore();
        return;
    }
    UpdateDropMarker(event->position().toPoint());
    QTreeWidgetItem* target = m_dropTarget.isValid() ? itemFromIndex(m_dropTarget) : nullptr;
    const bool into = m_dropInto;
    ClearDropMarker();
    m_window.SetStatusText(QString());
    if (target) DropOn(target, into);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CNoteCataView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (!m_dropTarget.isValid()) return;
    QTreeWidgetItem* target = itemFromIndex(m_dropTarget);
    if (!target) return;
    const QRect rect = visualItemRect(target);
    QPainter painter(viewport());
    const QColor colour = palette().color(QPalette::Highlight);
    if (m_dropInto) {
        painter.setPen(QPen(colour, 1));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        painter.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), colour);
    }
}

// --- Mouse and keys ----------------------------------------------------------------

void CNoteCataView::mousePressEvent(QMouseEvent* event) {
    m_contextItem = nullptr;
    QTreeWidget::mousePressEvent(event);
}

void CNoteCataView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && state() != EditingState) {
        Execute(cmd::kItemDelete);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CNoteCataView::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* item = nullptr;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) item = itemAt(event->pos());
    if (!item) {
        item = currentItem();
        if (item && event->reason() != QContextMenuEvent::Mouse) {
            at = viewport()->mapToGlobal(visualItemRect(item).bottomRight());
        }
    }
    if (!item) return;
    m_contextItem = item;
    QMenu* menu = CreateContextMenu(item, this);
    menu->exec(at);
    delete menu;
    m_contextItem = nullptr;
}

}  // namespace tessely
