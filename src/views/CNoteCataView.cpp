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
#include <stdexcept>

#include "content/ImportQueue.h"
#include "model/CTesselyDoc.h"
#include "views/AppState.h"
#include "views/CommandIds.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/TreeCommandState.h"
#include "views/TreeImages.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/UiText.h"

namespace tessely {

namespace {

// Language texts of the tree's labels and questions.
constexpr int kTextNewCategory = 33050;
constexpr int kTextNewNote = 33051;
constexpr int kAskDeleteNote = 33018;
constexpr int kAskDeleteCategory = 33068;
constexpr int kAskEmpty = 33103;
constexpr int kStatusCounts = 33248;
constexpr int kStatusDragging = 33251;

bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (; item; item = item->parent()) {
        if (item == ancestor) return true;
    }
    return false;
}

// The child of parent that shows object, or null.
QTreeWidgetItem* ChildWithObject(QTreeWidgetItem* parent, const CNoteItem* object) {
    if (!parent || !object) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (CNoteCataView::ObjectOf(parent->child(i)) == object) return parent->child(i);
    }
    return nullptr;
}

// Whether a drag event carries objects dragged from a category tree.
bool CarriesTreeObjects(const QDropEvent* event) {
    return event->mimeData()->hasFormat(CNoteCataView::kDragMimeType) && AppDragSet().dragging;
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
    : QTreeWidget(parent), m_doc(doc), m_window(window) {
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

void CNoteCataView::SetClock(std::function<std::time_t()> now) { m_items.SetClock(std::move(now)); }

// --- Items -----------------------------------------------------------------------

CNoteItem* CNoteCataView::ObjectOf(const QTreeWidgetItem* item) {
    const CataTreeItem* t = CataTreeItem::From(item);
    return t ? t->m_object : nullptr;
}

int CNoteCataView::StoredImageOf(const QTreeWidgetItem* item) {
    const CataTreeItem* t = CataTreeItem::From(item);
    return t ? t->m_image : -1;
}

int CNoteCataView::ImageOf(const QTreeWidgetItem* item) {
    const CataTreeItem* t = CataTreeItem::From(item);
    return t ? t->Shown() : -1;
}

QTreeWidgetItem* CNoteCataView::GroupItem(int groupCode) const { return m_items.Group(groupCode); }

void CNoteCataView::RebuildTree() {
    WaitCursor wait;
    QuietSelection quiet(m_quietSelection);
    setUpdatesEnabled(false);
    try {
        clear();
        m_items.Clear();
        m_contextItem = m_lastSelected = nullptr;
        m_edit.Drop();
        m_dropMarker.Clear();

        const std::vector<QTreeWidgetItem*> top = m_items.Build(m_doc.Root());
        addTopLevelItems(QList<QTreeWidgetItem*>(top.begin(), top.end()));
        // Every note taking part in importing shows under its state, also one that was
        // queued or running when the tree was built again.
        for (CNote* note : m_doc.ImportList()) RefreshImportState(note);
        m_items.SortGroupsByLabel();
        m_items.Root()->setExpanded(true);
    } catch (...) {
        setUpdatesEnabled(true);
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return;
    }
    setUpdatesEnabled(true);
    m_lastSelected = nullptr;
    m_quietSelection = false;
    setCurrentItem(m_items.Root());
}

QTreeWidgetItem* CNoteCataView::InsertCategoryItem(QTreeWidgetItem* parent, CNoteCata* category) {
    if (!category) return nullptr;
    if (!parent) parent = FindCategoryItem(category->Parent());
    if (!parent) parent = currentItem();
    if (!parent) return nullptr;
    QTreeWidgetItem* item = m_items.NewCategoryItem(category);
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
    QTreeWidgetItem* item = TreeItemIndex::NewObjectItem(parent, note);
    if (InHierarchy(parent) && IsCategoryImage(StoredImageOf(parent))) m_items.EnterNote(item, note);
    m_items.AddToDateGroups(note, true);
    Renumber(parent);
    m_doc.SetModifiedFlag(true);
    return item;
}

void CNoteCataView::InsertCategoryItem(CNoteCata* category) { InsertCategoryItem(nullptr, category); }
void CNoteCataView::InsertNoteItem(CNote* note) { InsertNoteItem(nullptr, note); }

QTreeWidgetItem* CNoteCataView::FindCategoryItem(const CNoteCata* category) const {
    if (!category) return nullptr;
    if (category == m_doc.Root()) return m_items.Root();
    return m_items.FindCategory(category);
}

QTreeWidgetItem* CNoteCataView::FindNoteItem(const CNote* note) const { return m_items.FindNote(note); }

QTreeWidgetItem* CNoteCataView::FindObjectItem(CNoteItem* object) const {
    if (CNoteCata* category = AsCategory(object)) return FindCategoryItem(category);
    return FindNoteItem(AsNote(object));
}

void CNoteCataView::DeleteTreeItem(QTreeWidgetItem* item) {
    if (!item) return;
    m_items.Forget(item);
    if (IsWithin(m_contextItem, item)) m_contextItem = nullptr;
    if (IsWithin(m_lastSelected, item)) m_lastSelected = nullptr;
    if (IsWithin(m_edit.Item(), item)) m_edit.Drop();
    if (m_dropMarker.IsSet() && IsWithin(itemFromIndex(m_dropMarker.Target()), item)) {
        m_dropMarker.Clear();
    }
    delete item;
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
    if (m_window.CurrentNote() == note) ShowNoteInWindow(nullptr);
    QTreeWidgetItem* before = currentItem();
    {
        QuietSelection quiet(m_quietSelection);
        for (QTreeWidgetItem* item : m_items.TakeDateItems(note)) DeleteTreeItem(item);
        DeleteTreeItem(m_items.TakeStatusItem(note));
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
        if (item && item != m_items.Root()) {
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

void CNoteCataView::RelabelItems(CNoteItem* object) { m_items.Relabel(object); }

void CNoteCataView::RelabelChildItem(CNoteItem* object) { RelabelItems(object); }

void CNoteCataView::DeleteChildItem(CNoteItem* object) {
    DeleteTreeItem(ChildWithObject(currentItem(), object));
}

void CNoteCataView::RefreshImportState(CNote* note) {
    if (!note) return;
    QTreeWidgetItem* group = m_items.StateGroup(note->GetImportState());
    QTreeWidgetItem* old = m_items.StatusItem(note);
    if (old && old->parent() == group) {
        old->setText(0, QString::fromStdString(note->Title()));
    } else {
        const bool wasSelected = old && currentItem() == old;
        if (old) {
            m_items.TakeStatusItem(note);
            QuietSelection quiet(m_quietSelection);
            DeleteTreeItem(old);
        }
        if (group) {
            QTreeWidgetItem* item = TreeItemIndex::NewObjectItem(group, note);
            m_items.SetStatusItem(note, item);
            if (wasSelected) {
                m_lastSelected = item;
                setCurrentItem(item);
            }
        }
    }
    if (ObjectOf(currentItem()) == note) ShowNoteInWindow(note);
}

void CNoteCataView::RefreshImportList() {
    // A copy: refreshing a note may change the list.
    for (CNote* waiting : std::vector<CNote*>(m_doc.ImportList())) RefreshImportState(waiting);
}

void CNoteCataView::ShowNoteInWindow(CNote* note) {
    m_window.ShowNote(note, false, NotebookWindowOps::kModeConfigured, false);
}

void CNoteCataView::StartQueuedImports() {
    if (ImportQueue* queue = m_window.Queue()) queue->StartQueuedImports();
}

// --- Deleting ----------------------------------------------------------------------

bool CNoteCataView::WriteProtected() const { return m_doc.Protection().IsWriteProtected(); }

bool CNoteCataView::RefuseWhenProtected() {
    if (!WriteProtected()) return false;
    m_doc.Messages().ShowMessage(msg::kWriteProtected);
    return true;
}

bool CNoteCataView::Ask(int text, const std::string& name) {
    return m_doc.Messages().ShowMessage(text, MessageButtons::YesNo, {name}) == MessageAnswer::Yes;
}

bool CNoteCataView::DeleteNote(CNote* note, bool confirm) {
    if (!note || RefuseWhenProtected()) return false;
    if (confirm && !Ask(kAskDeleteNote, note->Title())) return false;
    CNoteCata* parent = note->Parent();
    if (!parent || parent->FindNote(note->Title()) != note) return false;

    note->m_deletionMark = 1;
    const CNote::ImportState state = note->GetImportState();
    const bool wasImporting = state == CNote::kImporting || note->m_importTask;
    if (state == CNote::kQueued || state == CNote::kImporting) note->StopImport();
    const CNote::ImportState stopped = note->GetImportState();
    note->SetImportState(CNote::kBeingDeleted);
    if (m_window.CurrentNote() == note || SelectedObject() == note) ShowNoteInWindow(nullptr);
    try {
        // The full delete path: items here and in the list, clipboard, import list.
        m_doc.DeleteItem(note);
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        if (note->Parent() == parent && parent->FindNote(note->Title()) == note) {
            note->SetImportState(stopped);
            note->m_deletionMark = 0;
            ShowNoteInWindow(note);
        }
        return false;
    }
    if (wasImporting) StartQueuedImports();
    return true;
}

bool CNoteCataView::DeleteCategory(CNoteCata* category, bool confirm) {
    if (!category || RefuseWhenProtected()) return false;
    CNoteCata* parent = category->Parent();
    if (!parent || parent->FindChild(category->Name()) != category) return false;
    if (confirm && !Ask(kAskDeleteCategory, category->Name())) return false;
    try {
        // Tells the tree (RemoveCategoryItems), the list and the clipboard, and takes
        // every note below off the import list before anything is destroyed.
        m_doc.DeleteItem(category);
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
    StartQueuedImports();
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
            ShowNoteInWindow(note);
            m_window.MakeCurrentNotebook();
        }
    } else if (const CataTreeItem* t = CataTreeItem::From(current)) {
        m_window.ShowGroupList(t->m_group);
    }
}

void CNoteCataView::ShowItem(QTreeWidgetItem* item) {
    setCurrentItem(item);
    scrollToItem(item);
}

bool CNoteCataView::SelectNote(CNoteItem* object, bool notify, bool underSelection) {
    if (!object) return false;
    QTreeWidgetItem* item = nullptr;
    if (underSelection) {
        QTreeWidgetItem* selected = currentItem();
        item = selected && ObjectOf(selected) == object ? selected : ChildWithObject(selected, object);
    } else {
        item = FindObjectItem(object);
    }
    if (!item) return false;
    if (!notify) m_lastSelected = item;
    ShowItem(item);
    viewport()->update();
    return true;
}

bool CNoteCataView::SelectChildItem(CNoteItem* object, bool notify) {
    QTreeWidgetItem* child = ChildWithObject(currentItem(), object);
    if (!child) return false;
    if (!notify) m_lastSelected = child;
    ShowItem(child);
    return true;
}

void CNoteCataView::SelectObject(CNoteItem* object, bool notify) { SelectNote(object, notify, false); }

void CNoteCataView::SelectGroup(int groupCode) {
    if (QTreeWidgetItem* group = GroupItem(groupCode)) ShowItem(group);
}

bool CNoteCataView::SelectNoteById(std::uint32_t id) {
    QTreeWidgetItem* item = m_items.FindById(id);
    if (!item) return false;
    ShowItem(item);
    return true;
}

CNoteItem* CNoteCataView::SelectedObject() const { return ObjectOf(currentItem()); }

int CNoteCataView::SelectedImage() const { return ImageOf(currentItem()); }

bool CNoteCataView::SelectAdjacentNote(bool forward) {
    QTreeWidgetItem* next = TreeItemIndex::AdjacentNoteItem(currentItem(), forward);
    if (!next) return false;
    ShowItem(next);
    return true;
}

// --- Commands --------------------------------------------------------------------

QTreeWidgetItem* CNoteCataView::CommandItem() const {
    return m_contextItem ? m_contextItem : currentItem();
}

TreeCommandState CNoteCataView::CommandStateOf(const QTreeWidgetItem* item) const {
    TreeCommandState::Item what;
    if (item) {
        what.image = StoredImageOf(item);
        what.parentImage = StoredImageOf(item->parent());
        what.inHierarchy = InHierarchy(item);
        const CNote* note = AsNote(ObjectOf(item));
        what.hasSource = note && note->m_storage == CNote::kStored && !note->m_source.empty();
    }
    return TreeCommandState(what, AppClipboard().ContentKind() != NoteClipboard::kEmpty,
                            WriteProtected());
}

bool CNoteCataView::IsCommandEnabled(int id) const { return CommandStateOf(CommandItem()).IsEnabled(id); }

bool CNoteCataView::IsMenuCommandEnabled(int id, const QTreeWidgetItem* item) const {
    return item && CommandStateOf(item).IsMenuEnabled(id);
}

bool CNoteCataView::Execute(int commandId) {
    if (!TreeCommandState::Handles(commandId)) return false;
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
    if (WriteProtected()) {
        switch (TreeCommandState::UnderProtection(id)) {
            case TreeCommandState::Protection::Allowed: break;
            case TreeCommandState::Protection::Ignored: return false;
            case TreeCommandState::Protection::Refused:
                m_doc.Messages().ShowMessage(msg::kWriteProtected);
                return false;
        }
    }
    if (id == kGoNextNote || id == kGoPrevNote) return SelectAdjacentNote(id == kGoNextNote);
    if (id == kNoteImport) {
        m_window.RequestImport();
        return true;
    }
    if (!item) return false;
    CNoteItem* object = ObjectOf(item);
    CNote* note = IsNoteImage(StoredImageOf(item)) ? AsNote(object) : nullptr;
    CNoteCata* category = IsCategoryImage(StoredImageOf(item)) ? AsCategory(object) : nullptr;
    // Opening a note from a command selects its item quietly first.
    auto showNote = [this, note](NotebookWindowOps::ShowMode mode, bool source) {
        if (!note) return false;
        SelectNote(note, false, false);
        m_window.ShowNote(note, false, mode, source);
        return true;
    };

    switch (id) {
        case kCataNew:
        case kNoteNew:
            StartNewItem(item, id == kCataNew);
            return true;
        case kItemDelete: return DeleteItemOf(item);
        case kItemRename:
            if (!object || category == m_doc.Root()) return false;
            m_edit.Prepare(TreeLabelEdit::kRename, item);
            editItem(item);
            return true;
        case kItemCopy:
        case kItemCut:
            if (note) AppClipboard().SetNote(note, id == kItemCut);
            else if (category && category != m_doc.Root()) AppClipboard().SetCategory(category, id == kItemCut);
            return true;
        case kItemPaste: return category && PasteInto(item, *category);
        case kNoteProperties:
            if (note) m_window.ShowNoteProperties(note);
            return true;
        case kCataEmpty:
            EmptyCategoryOf(item);
            return true;
        case kImportLater: case kImportNow: case kImportCancel: case kImportAllLater:
        case kImportAllNow: case kImportCancelAll: case kImportDeleteAll:
            return RunImportCommand(id, item);
        case kNoteBrowse: return showNote(NotebookWindowOps::kModeBrowse, false);
        case kNoteEdit: return showNote(NotebookWindowOps::kModeEdit, false);
        case kNoteShowSource: return showNote(NotebookWindowOps::kModeBrowse, true);
        case kNoteReimport:
            if (note) m_window.RequestReimport({note});
            return true;
        case kCataResort:
            CataTreeItem::SortChildren(item, CataTreeItem::SortKey::Position);
            return true;
        case kExportToFolder:
            if (object) m_window.ExportSelectionToFolder({object});
            return true;
        case kNoteOpenExternal:
            if (!note) return false;
            SelectNote(note, false, false);
            m_window.OpenExternal(note);
            ShowNoteInWindow(nullptr);
            return true;
        default: return false;
    }
}

void CNoteCataView::StartNewItem(QTreeWidgetItem* item, bool category) {
    CNoteCata* target = TargetCategoryOf(item);
    QTreeWidgetItem* parent = FindCategoryItem(target);
    if (!target || !parent) return;
    if (category && MoveChecks::DepthOf(*target) + 1 > kMaxCategoryDepth) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return;
    }
    // One new item at a time: an earlier one still waiting for its name goes.
    if (m_edit.Item() && !ObjectOf(m_edit.Item())) DeleteTreeItem(m_edit.Item());
    // A placeholder without an object until the edit ends with a free name.
    QTreeWidgetItem* fresh = TreeItemIndex::NewItem(
        parent, UiText(category ? kTextNewCategory : kTextNewNote), category ? kImgCategory : kImgStoredNote);
    fresh->setFlags(fresh->flags() | Qt::ItemIsEditable);
    parent->setExpanded(true);
    m_edit.Prepare(category ? TreeLabelEdit::kNewCategory : TreeLabelEdit::kNewNote, fresh);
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
    if (!Ask(kAskEmpty, item->text(0).toStdString())) return;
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
    StartQueuedImports();
    if (SelectedObject() == category) {
        m_window.ShowCategoryList(category);
        ShowCounts(*category);
    }
}

bool CNoteCataView::PasteInto(QTreeWidgetItem* item, CNoteCata& category) {
    NoteClipboard& clipboard = AppClipboard();
    if (clipboard.ContentKind() == NoteClipboard::kEmpty) return false;
    const std::vector<CNoteItem*> held(clipboard.Categories().begin(), clipboard.Categories().end());
    if (MoveChecks::TooDeep(held, category)) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
    CNoteItem* selected = SelectedObject();
    std::vector<QTreeWidgetItem*> touched{item};
    bool pasted = false;
    {
        QuietSelection quiet(m_quietSelection);
        pasted = clipboard.Paste(category, m_doc, m_window.Queue(), PlacementHooks(&touched));
    }
    // Pasted notes waiting for an import joined the import list after their items.
    RefreshImportList();
    AfterMove(touched, selected);
    if (pasted && SelectedObject() == &category) m_window.ShowCategoryList(&category);
    return pasted;
}

bool CNoteCataView::RunImportCommand(int id, QTreeWidgetItem* item) {
    using namespace cmd;
    const int image = StoredImageOf(item);
    CNote* note = IsNoteImage(image) ? AsNote(ObjectOf(item)) : nullptr;
    // The command's rules are its enabled state's; a command on a single note needs one.
    const bool onNote = id == kImportLater || id == kImportNow || id == kImportCancel;
    if (!CommandStateOf(item).IsEnabled(id) || (onNote && !note)) return false;
    auto selectGroup = [this, item] {
        m_contextItem = nullptr;
        setCurrentItem(item);
    };
    if (id == kImportDeleteAll) {
        const int states[] = {CNote::kImporting, CNote::kQueued, CNote::kFailed, CNote::kScheduled};
        selectGroup();
        if (!Ask(kAskEmpty, item->text(0).toStdString())) return false;
        DeleteByImportState(nullptr, states[image - kImgImportingGroup]);
        return true;
    }
    ImportQueue* queue = m_window.Queue();
    if (!queue) return false;
    switch (id) {
        case kImportLater: queue->ImportLater(note); break;
        case kImportNow: queue->ImportNow(note); break;
        case kImportCancel: queue->CancelImport(note); break;
        case kImportAllLater:
            if (image == kImgQueuedGroup) queue->QueueAllLater();
            else queue->FailedAllLater();
            selectGroup();
            break;
        case kImportAllNow:
            if (image == kImgScheduledGroup) queue->ScheduledAllNow();
            else queue->FailedAllNow();
            selectGroup();
            break;
        case kImportCancelAll:
            selectGroup();
            queue->CancelImport(nullptr);
            break;
        default: return false;
    }
    RefreshImportList();
    if (note) RefreshImportState(note);
    return true;
}

QMenu* CNoteCataView::CreateContextMenu(QTreeWidgetItem* item, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const QPersistentModelIndex target(indexFromItem(item));
    for (int id : TreeCommandState::MenuLayout()) {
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
    m_edit.Begin(item);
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
    const bool started = QTreeWidget::edit(index, trigger, event);
    m_edit.Opened(started ? indexWidget(index) : nullptr);
    return started;
}

void CNoteCataView::commitData(QWidget* editor) {
    // The name is filed by FinishLabelEdit, not written into the item by the delegate.
    if (!m_edit.IsEditor(editor)) return;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) m_edit.Commit(line->text());
}

void CNoteCataView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!m_edit.IsEditor(editor)) {
        QTreeWidget::closeEditor(editor, hint);
        return;
    }
    const TreeLabelEdit::Closed closed = m_edit.Close(hint == QAbstractItemDelegate::RevertModelCache);
    QTreeWidget::closeEditor(editor, hint);
    if (closed.item) FinishLabelEdit(closed.item, closed.text, !closed.committed);
}

void CNoteCataView::ReopenEdit(QTreeWidgetItem* item) {
    const QPersistentModelIndex index(indexFromItem(item));
    QTimer::singleShot(0, this, [this, index] {
        if (!index.isValid()) return;
        QTreeWidgetItem* again = itemFromIndex(index);
        if (again && again == m_edit.Item()) editItem(again);
    });
}

CNoteCataView::EditResult CNoteCataView::FinishLabelEdit(QTreeWidgetItem* item, const QString& text,
                                                         bool cancelled) {
    if (!item) return EditResult::Refused;
    auto mode = static_cast<EditMode>(m_edit.Finish());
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
        return fresh ? FileNewItem(item, mode, label, cancelled) : RenameObject(object, label, cancelled);
    } catch (...) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        if (fresh && !ObjectOf(item)) DeleteTreeItem(item);
        return EditResult::Refused;
    }
}

// Files a new item's object under the name given, or reopens the edit on a name that
// cannot be filed.
CNoteCataView::EditResult CNoteCataView::FileNewItem(QTreeWidgetItem* item, EditMode mode,
                                                     const QString& label, bool cancelled) {
    CNoteCata* parent = AsCategory(ObjectOf(item->parent()));
    const std::string name = label.toStdString();
    const bool taken = parent && (mode == kEditNewNote ? parent->HasNote(name) : parent->HasChild(name));
    if (!parent || ((name.empty() || taken) && cancelled)) {
        // Given up on a name that cannot be filed: no endless reopening.
        DeleteTreeItem(item);
        return EditResult::Removed;
    }
    if (name.empty() || taken) {
        // Only a taken note title is explained; a category's edit just reopens.
        if (taken && mode == kEditNewNote) m_doc.Messages().ShowMessage(msg::kNameTaken);
        item->setText(0, label);
        m_edit.Prepare(static_cast<TreeLabelEdit::Mode>(mode), item);
        ReopenEdit(item);
        return EditResult::Reopened;
    }
    CataTreeItem* t = CataTreeItem::From(item);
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
        m_items.EnterNote(item, note);
        m_items.AddToDateGroups(note, true);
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
        m_items.EnterCategory(item, category);
        SelectNote(category, true, false);
        Renumber(item->parent());
        m_doc.SetModifiedFlag(true);
    }
    return EditResult::Accepted;
}

CNoteCataView::EditResult CNoteCataView::RenameObject(CNoteItem* object, const QString& label,
                                                      bool cancelled) {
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
}

// --- Moves, paste and drag and drop -----------------------------------------------

void CNoteCataView::PlaceObjectItem(CNoteItem& object, std::vector<QTreeWidgetItem*>* touched) {
    QTreeWidgetItem* destination = FindCategoryItem(object.Parent());
    // Throwing makes the caller put the object back where its item still is.
    if (!destination) throw std::runtime_error("no tree item for the destination");
    CNoteCata* category = AsCategory(&object);
    QTreeWidgetItem* existing = FindObjectItem(&object);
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
        category->ForEachNote([this](CNote& note) { m_items.AddToDateGroups(&note, true); });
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
        CataTreeItem::SortChildren(item, CataTreeItem::SortKey::Position);
    }
    if (keepSelected) {
        QTreeWidgetItem* item = FindObjectItem(keepSelected);
        if (item && item != currentItem()) setCurrentItem(item);
    }
    m_lastSelected = currentItem();
    viewport()->update();
}

bool CNoteCataView::DropObjects(CNoteCata& destination, CNoteItem* anchor) {
    std::vector<CNoteItem*> objects = AppDragSet().objects;
    if (MoveChecks::TooDeep(objects, destination)) {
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
        if (MoveChecks::IntoOwnSubtree(drag.objects, targetObject)) {
            m_doc.Messages().ShowMessage(msg::kIntoOwnSubtree);
            return false;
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
    const bool into = TreeDropMarker::DropsInto(StoredImageOf(item), pos.x(),
                                                visualItemRect(item).left(), iconSize().width());
    if (m_dropMarker.Set(indexFromItem(item), into)) viewport()->update();
}

void CNoteCataView::ClearDropMarker() {
    if (m_dropMarker.Clear()) viewport()->update();
}

void CNoteCataView::dragEnterEvent(QDragEnterEvent* event) {
    if (CarriesTreeObjects(event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CNoteCataView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class scrolls near the edges; whether to accept is decided here.
    QTreeWidget::dragMoveEvent(event);
    if (!CarriesTreeObjects(event)) {
        event->ignore();
        return;
    }
    UpdateDropMarker(event->position().toPoint());
    if (m_dropMarker.IsSet()) {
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
    if (!CarriesTreeObjects(event)) {
        event->ignore();
        return;
    }
    UpdateDropMarker(event->position().toPoint());
    QTreeWidgetItem* target = m_dropMarker.IsSet() ? itemFromIndex(m_dropMarker.Target()) : nullptr;
    const bool into = m_dropMarker.Into();
    ClearDropMarker();
    m_window.SetStatusText(QString());
    if (target) DropOn(target, into);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CNoteCataView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    QTreeWidgetItem* target = m_dropMarker.IsSet() ? itemFromIndex(m_dropMarker.Target()) : nullptr;
    if (!target) return;
    QPainter painter(viewport());
    m_dropMarker.Paint(painter, visualItemRect(target), palette().color(QPalette::Highlight));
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
