/*
 * Shows a notebook as a one-column tree: its category hierarchy under a root item, plus group
 * items (date groups and import-state groups) that hold more items for the same notes, and turns
 * changes of the current item into calls on the notebook window. A TreeItemIndex (m_items) maps
 * notes and categories to all their items, so adding, removing and relabelling go through it, and
 * removal goes through DeleteTreeItem, which also drops the view's own pointers into a removed
 * subtree. QuietSelection scopes and m_lastSelected decide whether a change of current item
 * reaches the window. Label editing runs through m_edit across edit, commitData and closeEditor;
 * drag and drop runs through ObjectDrag, with a painted drop marker in place of Qt's indicator.
 */
#include "views/CNoteCataView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <algorithm>

#include "model/CTesselyDoc.h"
#include "views/CommandIds.h"
#include "views/CommandMenu.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/ObjectDrag.h"
#include "views/TreeImages.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

// Language texts of the status line.

bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    // True when item is ancestor itself or lies anywhere below it. A null item is within nothing,
    // and a null ancestor never matches, because the loop stops before item becomes null.
    for (; item; item = item->parent()) {
        if (item == ancestor) return true;
    }
    return false;
}

// The child of parent that shows object, or null.
QTreeWidgetItem* ChildWithObject(QTreeWidgetItem* parent, const CNoteItem* object) {
    // Looks only at direct children of parent and returns the first one whose object matches;
    // grandchildren are not searched.
    if (!parent || !object) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (CNoteCataView::ObjectOf(parent->child(i)) == object) return parent->child(i);
    }
    return nullptr;
}

}  // namespace

// Sets the tree's quiet flag for the life of the scope and remembers its earlier value, so that
// nested scopes can be used, as RemoveCategoryItems does through DropNoteItems.
CNoteCataView::QuietSelection::QuietSelection(CNoteCataView& tree)
    : m_flag(tree.m_quietSelection), m_old(tree.m_quietSelection) {
    m_flag = true;
}

// Restores the earlier value rather than false, so an inner scope that ends inside an outer one
// leaves the tree quiet.
CNoteCataView::QuietSelection::~QuietSelection() { m_flag = m_old; }

CNoteCataView::CNoteCataView(CTesselyDoc& doc, NotebookWindowOps& window, QWidget* parent)
    : QTreeWidget(parent), m_doc(doc), m_window(window) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing by key or by a click on the selected item goes through the edit override below,
    // which refuses items that may not be renamed.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setIconSize(QSize(16, 16));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Qt's own indicator is off because paintEvent draws m_dropMarker instead.
    setDropIndicatorShown(false);
    setAutoScroll(true);
    // Children stay in the order they are added; Renumber turns that order into the objects'
    // positions.
    setSortingEnabled(false);

    // Every change of current item, including those caused by removals, goes through
    // OnCurrentItemChanged, which holds back the quiet ones.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });

    m_doc.SetTreeView(this);
    // Registered once, whoever else registered the clipboard with this notebook.
    NoteClipboard& clipboard = m_window.Context().Clipboard();
    m_doc.RemoveDeletionListener(&clipboard);
    m_doc.AddDeletionListener(&clipboard);
    // Fills the tree from the document's root and selects the root item, which also tells the
    // window what to show.
    RebuildTree();
}

CNoteCataView::~CNoteCataView() {
    // The widget's own teardown changes the current item: no one is to hear of it.
    blockSignals(true);
    // Set directly and never restored: the tree is going away, so no later change may reach the
    // window.
    m_quietSelection = true;
    // The document must not call into this tree once the tree is gone.
    m_doc.SetTreeView(nullptr);
    // Without this tree no one tells the clipboard of this notebook's deletions any more,
    // so it must not keep pointers into it.
    NoteClipboard& clipboard = m_window.Context().Clipboard();
    m_doc.RemoveDeletionListener(&clipboard);
    clipboard.ForgetDocument(&m_doc);
    DragSet& drag = m_window.Context().Drag();
    // A drag is reset only when it carries an object of this notebook; a drag from another
    // notebook stays as it is.
    if (std::any_of(drag.objects.begin(), drag.objects.end(),
                    [this](const CNoteItem* o) { return o && o->Document() == &m_doc; })) {
        drag.Reset();
    }
}

// The clock goes to the item index; this file does not read it.
void CNoteCataView::SetClock(std::function<std::time_t()> now) { m_items.SetClock(std::move(now)); }

// --- Items ---------------------------------------------------------------------------

CNoteItem* CNoteCataView::ObjectOf(const QTreeWidgetItem* item) {
    // Items that CataTreeItem::From does not recognise as tree items of this view have no object.
    const CataTreeItem* t = CataTreeItem::From(item);
    return t ? t->m_object : nullptr;
}

// The stored image classifies an item (category, note, root), and the tests in this file use it;
// -1 is returned for foreign items.
int CNoteCataView::StoredImageOf(const QTreeWidgetItem* item) {
    const CataTreeItem* t = CataTreeItem::From(item);
    return t ? t->m_image : -1;
}

// The image actually drawn, which may differ from the stored one; it is used for the drag picture.
int CNoteCataView::ImageOf(const QTreeWidgetItem* item) {
    const CataTreeItem* t = CataTreeItem::From(item);
    return t ? t->Shown() : -1;
}

QTreeWidgetItem* CNoteCataView::GroupItem(int groupCode) const { return m_items.Group(groupCode); }

// Rebuilds everything from the document. Any selection change during the rebuild is held back, and
// painting is off until the end.
void CNoteCataView::RebuildTree() {
    WaitCursor wait;
    QuietSelection quiet(*this);
    setUpdatesEnabled(false);
    try {
        clear();
        // clear() frees every item, so the pointers the view keeps into the tree are dropped with
        // them.
        m_contextItem = m_lastSelected = nullptr;
        m_edit.Drop();
        m_dropMarker.Clear();

        const std::vector<QTreeWidgetItem*> top = m_items.Build(m_doc.Root());
        addTopLevelItems(QList<QTreeWidgetItem*>(top.begin(), top.end()));
        // Every note taking part in importing shows under its state, also one that was
        // queued or running when the tree was built again.
        for (CNote* note : m_doc.ImportList()) RefreshImportState(note);
        // Groups are sorted by label only after all notes are in, including the import-state items
        // added just above.
        m_items.SortGroupsByLabel();
        m_items.Root()->setExpanded(true);
    } catch (...) {
        // Nothing half-built may stay reachable through the index.
        clear();
        // Both the widget and the index are emptied, so the index holds no pointer into freed
        // items; nothing is selected afterwards, and the quiet flag is restored by the scope.
        m_items.Clear();
        setUpdatesEnabled(true);
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return;
    }
    setUpdatesEnabled(true);
    // Quiet is lifted before the scope ends, and m_lastSelected is cleared, so selecting the root
    // is not taken as already shown and the window is told; the scope's destructor then puts back
    // the flag as it was before the call.
    m_lastSelected = nullptr;
    m_quietSelection = false;
    setCurrentItem(m_items.Root());
}

// The parent is chosen in order: the one given, then the item of the category's own parent, then
// the current item. With none of these the call does nothing and returns null. The new item goes
// last among the parent's children.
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

// Same parent fallback as for categories. The note is entered in the index as a hierarchy item
// only when it goes under a category item of the hierarchy, not under a group. It is always added
// to the date groups.
QTreeWidgetItem* CNoteCataView::InsertNoteItem(QTreeWidgetItem* parent, CNote* note) {
    if (!note) return nullptr;
    if (!parent) parent = FindCategoryItem(note->Parent());
    if (!parent) parent = currentItem();
    if (!parent) return nullptr;
    QTreeWidgetItem* item = TreeItemIndex::NewObjectItem(parent, note);
    if (InHierarchy(parent) && IsCategoryImage(StoredImageOf(parent)))
        m_items.EnterNote(item, note);
    m_items.AddToDateGroups(note, true);
    Renumber(parent);
    m_doc.SetModifiedFlag(true);
    return item;
}

void CNoteCataView::InsertCategoryItem(CNoteCata* category) {
    InsertCategoryItem(nullptr, category);
}

void CNoteCataView::InsertNoteItem(CNote* note) { InsertNoteItem(nullptr, note); }

QTreeWidgetItem* CNoteCataView::FindCategoryItem(const CNoteCata* category) const {
    if (!category) return nullptr;
    // The root category maps to the index's root item; every other category is looked up in the
    // index.
    if (category == m_doc.Root()) return m_items.Root();
    return m_items.FindCategory(category);
}

QTreeWidgetItem* CNoteCataView::FindNoteItem(const CNote* note) const {
    return m_items.FindNote(note);
}

QTreeWidgetItem* CNoteCataView::FindObjectItem(CNoteItem* object) const {
    // Categories are tried first; any other object is looked up as a note.
    if (CNoteCata* category = AsCategory(object)) return FindCategoryItem(category);
    return FindNoteItem(AsNote(object));
}

void CNoteCataView::DeleteTreeItem(QTreeWidgetItem* item) {
    if (!item) return;
    // The item leaves the index before it is freed, so the index never holds a freed pointer.
    m_items.Forget(item);
    // Deleting an item also deletes its children, so each pointer the view keeps is dropped when
    // it points anywhere inside the removed subtree, not only at the item itself.
    if (IsWithin(m_contextItem, item)) m_contextItem = nullptr;
    if (IsWithin(m_lastSelected, item)) m_lastSelected = nullptr;
    if (IsWithin(m_edit.Item(), item)) m_edit.Drop();
    if (m_dropMarker.IsSet() && IsWithin(itemFromIndex(m_dropMarker.Target()), item)) {
        m_dropMarker.Clear();
    }
    delete item;
}

// Gives the objects under a category item consecutive positions from 0 in child order. Children
// without an object are skipped and use no number: for A, a group item and B, A gets 0 and B gets
// 1.
void CNoteCataView::Renumber(QTreeWidgetItem* categoryItem) {
    if (!categoryItem) return;
    std::int32_t position = 0;
    for (int i = 0; i < categoryItem->childCount(); ++i) {
        if (CNoteItem* object = ObjectOf(categoryItem->child(i))) object->m_position = position++;
    }
    // The status line shows item counts only for the current category, so it is refreshed only
    // when that category is the one renumbered.
    if (currentItem() == categoryItem) {
        if (CNoteCata* category = AsCategory(ObjectOf(categoryItem))) ShowCounts(*category);
    }
}

void CNoteCataView::ShowCounts(const CNoteCata& category) {
    m_window.SetStatusText(ItemCountText(category));
}

// --- What the document and the other views call --------------------------------------

void CNoteCataView::DropNoteItems(CNote* note, bool withHierarchyItem) {
    // Removes every item of a note: its date-group items, its import-state item and, when asked,
    // its hierarchy item. The window first stops referring to the note and blanks the note view if
    // it shows it. A false withHierarchyItem serves callers that delete the hierarchy item along
    // with its parent category.
    if (!note) return;
    m_window.ForgetNote(note);
    m_window.ForgetSearchResult(note);
    if (m_window.CurrentNote() == note) ShowNoteInWindow(nullptr);
    QTreeWidgetItem* before = currentItem();
    {
        QuietSelection quiet(*this);
        for (QTreeWidgetItem* item : m_items.TakeDateItems(note)) DeleteTreeItem(item);
        DeleteTreeItem(m_items.TakeStatusItem(note));
        // FindNoteItem runs after the other items are gone, so it finds the hierarchy item in the
        // index.
        if (withHierarchyItem) DeleteTreeItem(FindNoteItem(note));
    }
    TellSelectionAfter(before);
}

void CNoteCataView::RemoveCategoryItems(CNoteCata* category) {
    if (!category) return;
    QTreeWidgetItem* before = currentItem();
    {
        QuietSelection quiet(*this);
        // Each note's group items are removed here; its hierarchy item goes with the category
        // item. Because this scope is quiet, the TellSelectionAfter inside each DropNoteItems
        // returns at once, and only the one at the end reports.
        category->ForEachNote([this](CNote& note) { DropNoteItems(&note, false); });
        QTreeWidgetItem* item = FindCategoryItem(category);
        // The root item is never deleted; only its children are removed.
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
    // While an outer quiet scope runs, the outer caller reports. m_lastSelected has meanwhile
    // followed each quiet change to the current item, so it is cleared here; otherwise
    // OnCurrentItemChanged would take the final item as already shown.
    if (m_quietSelection || currentItem() == before) return;
    m_lastSelected = nullptr;
    OnCurrentItemChanged(currentItem());
}

bool CNoteCataView::DropDraggedInto(CNoteCata* category) {
    QTreeWidgetItem* item = FindCategoryItem(category);
    // False when the category has no item in this tree; otherwise the drop goes into the category.
    return item && DropOn(item, true);
}

// The category that new items should go to, for the current item: a category itself, a hierarchy
// note's parent, or, for a note shown under a group, that note's parent. When none applies,
// including when nothing is current, the root is used.
CNoteCata* CNoteCataView::CurrentTargetCategory() {
    QTreeWidgetItem* item = currentItem();
    CNoteCata* target = TargetCategoryOf(item);
    if (!target) {
        if (CNote* note = AsNote(ObjectOf(item))) target = note->Parent();
    }
    return target ? target : m_doc.Root();
}

// Null for group items, for the root's non-category cases and for notes shown under groups, since
// only hierarchy items give a target here.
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
    // Only direct children of the current item are searched; an object shown elsewhere is left
    // alone.
    DeleteTreeItem(ChildWithObject(currentItem(), object));
}

// Moves a note's import-state item to the group of its present state. When the item is already in
// that group, only its title is updated. A null group, for a state that has no group, removes the
// item and adds none.
void CNoteCataView::RefreshImportState(CNote* note) {
    if (!note) return;
    QTreeWidgetItem* group = m_items.StateGroup(note->GetImportState());
    QTreeWidgetItem* old = m_items.StatusItem(note);
    if (old && old->parent() == group) {
        old->setText(0, QString::fromStdString(note->Title()));
    } else {
        // Taken before deleting the old item, whose removal moves the selection quietly.
        const bool wasSelected = old && currentItem() == old;
        if (old) {
            m_items.TakeStatusItem(note);
            QuietSelection quiet(*this);
            DeleteTreeItem(old);
        }
        if (group) {
            QTreeWidgetItem* item = TreeItemIndex::NewObjectItem(group, note);
            m_items.SetStatusItem(note, item);
            if (wasSelected) {
                // Setting m_lastSelected first makes OnCurrentItemChanged see the new item as
                // already shown, so the window is told once, by the call below.
                m_lastSelected = item;
                setCurrentItem(item);
            }
        }
    }
    // Whichever item of the note is current, whether hierarchy, date or status, the note view is
    // shown again so it follows the changed state.
    if (ObjectOf(currentItem()) == note) ShowNoteInWindow(note);
}

void CNoteCataView::RefreshImportList() {
    // A copy: refreshing a note may change the list.
    for (CNote* waiting : std::vector<CNote*>(m_doc.ImportList())) RefreshImportState(waiting);
}

void CNoteCataView::ShowNoteInWindow(CNote* note) {
    m_window.ShowNote(note, false, NotebookWindowOps::kModeConfigured, false);
}

bool CNoteCataView::WriteProtected() const { return m_doc.Protection().IsWriteProtected(); }

// Returns true after telling the user when the notebook is write-protected; callers stop on true.
bool CNoteCataView::RefuseWhenProtected() {
    if (!WriteProtected()) return false;
    m_doc.Messages().ShowMessage(msg::kWriteProtected);
    return true;
}

// --- Selection -----------------------------------------------------------------------

void CNoteCataView::OnCurrentItemChanged(QTreeWidgetItem* current) {
    // A held-back change, or a return to the item already shown, is only recorded. Any real change
    // also ends the aim of an earlier context menu.
    if (m_quietSelection || current == m_lastSelected) {
        m_lastSelected = current;
        return;
    }
    m_lastSelected = current;
    m_contextItem = nullptr;
    if (!current) return;
    CNoteItem* object = ObjectOf(current);
    const int image = StoredImageOf(current);
    // The stored image decides the kind. An image and object that do not match show nothing, and
    // non-tree items are ignored.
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
        // Any other tree item is a group; the window lists that group's content.
        m_window.ShowGroupList(t->m_group);
    }
}

void CNoteCataView::ShowItem(QTreeWidgetItem* item) {
    // Tells the window unless m_lastSelected already equals item.
    setCurrentItem(item);
    scrollToItem(item);
}

// With underSelection, object is looked for only as the current item itself or one of its direct
// children; otherwise anywhere through the index. A false notify presets m_lastSelected, so the
// change is not passed to the window.
bool CNoteCataView::SelectNote(CNoteItem* object, bool notify, bool underSelection) {
    if (!object) return false;
    QTreeWidgetItem* item = nullptr;
    if (underSelection) {
        QTreeWidgetItem* selected = currentItem();
        item =
            selected && ObjectOf(selected) == object ? selected : ChildWithObject(selected, object);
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

void CNoteCataView::SelectObject(CNoteItem* object, bool notify) {
    SelectNote(object, notify, false);
}

void CNoteCataView::SelectChildObject(CNoteItem* object) {
    // Tries among the current item's children first, then anywhere; both tries notify the window.
    if (!SelectChildItem(object, true)) SelectObject(object, true);
}

void CNoteCataView::SelectGroup(int groupCode) {
    if (QTreeWidgetItem* group = GroupItem(groupCode)) ShowItem(group);
}

bool CNoteCataView::SelectNoteById(std::uint32_t id) {
    // Found by the index by ID; false when the notebook has no item for it.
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

QTreeWidgetItem* CNoteCataView::CommandItem() const {
    // While a context menu is aimed at an item, commands act on that item and not on the
    // selection.
    return m_contextItem ? m_contextItem : currentItem();
}

// --- Label editor --------------------------------------------------------------------

// Only categories and notes are named, and nothing of a write-protected notebook.
bool CNoteCataView::MayEditLabel(const QTreeWidgetItem* item) const {
    const int image = StoredImageOf(item);
    return !WriteProtected() && image >= kImgCategory && image <= kImgStoredNote;
}

bool CNoteCataView::BeginLabelEdit(QTreeWidgetItem* item) {
    if (!MayEditLabel(item)) return false;
    m_edit.Begin(item);
    return true;
}

bool CNoteCataView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool starts = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (!starts) return QTreeWidget::edit(index, trigger, event);
    QTreeWidgetItem* item = itemFromIndex(index);
    // Requests that the edit triggers do not cover have already gone to the base class above;
    // covered ones stop here for items that may not be renamed.
    if (!MayEditLabel(item)) return false;
    // A click on the selected item only arms a timer that comes back here.
    if (trigger == SelectedClicked) return QTreeWidget::edit(index, trigger, event);
    // m_edit learns the item before the editor opens, and the editor widget after, or null when
    // the base class did not start editing.
    if (!BeginLabelEdit(item)) return false;
    const bool started = QTreeWidget::edit(index, trigger, event);
    m_edit.Opened(started ? indexWidget(index) : nullptr);
    return started;
}

void CNoteCataView::commitData(QWidget* editor) {
    // The name is filed by FinishLabelEdit, not written into the item by the delegate.
    if (!m_edit.IsEditor(editor)) return;
    // Only a line edit's text is taken; other editor widgets commit nothing.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) m_edit.Commit(line->text());
}

void CNoteCataView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!m_edit.IsEditor(editor)) {
        QTreeWidget::closeEditor(editor, hint);
        return;
    }
    // A revert hint means the user cancelled. FinishLabelEdit runs only after the base class has
    // closed the editor, so it works on a tree with no editor open.
    const LabelEdit::Closed closed = m_edit.Close(hint == QAbstractItemDelegate::RevertModelCache);
    QTreeWidget::closeEditor(editor, hint);
    if (closed.item) FinishLabelEdit(closed.item, closed.Label(), !closed.committed);
}

void CNoteCataView::ReopenEdit(QTreeWidgetItem* item) {
    // A persistent index becomes invalid when the item goes, so the deferred call can tell a
    // deleted item from a live one.
    const QPersistentModelIndex index(indexFromItem(item));
    // Deferred to the event loop so the editor now closing is gone before a new one opens. It
    // reopens only when the label edit still belongs to the same item.
    QTimer::singleShot(0, this, [this, index] {
        if (!index.isValid()) return;
        QTreeWidgetItem* again = itemFromIndex(index);
        if (again && again == m_edit.Item()) editItem(again);
    });
}

// --- Drag and drop -------------------------------------------------------------------

void CNoteCataView::startDrag(Qt::DropActions) {
    // Drags only the current item, as the one object, taken from its parent category; Qt's
    // proposed actions are not used.
    QTreeWidgetItem* item = currentItem();
    CNoteItem* object = ObjectOf(item);
    const int image = StoredImageOf(item);
    // Neither the root, groups, notes under a group nor anything of a protected notebook.
    if (!object || image == kImgRoot || !InHierarchy(item) || WriteProtected()) return;
    ObjectDrag::Run(this, m_window.Context().Drag(), m_window, object->Parent(), {object}, false,
                    TreeImage(ImageOf(item)));
    // The marker is cleared once Run returns, whatever the drag did.
    ClearDropMarker();
}

void CNoteCataView::UpdateDropMarker(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    // Only hierarchy items with an object can be targets; anything else clears the marker.
    if (!item || !ObjectOf(item) || !InHierarchy(item)) {
        ClearDropMarker();
        return;
    }
    // Whether the drop goes into the item or beside it depends on the pointer's x position against
    // the item's left edge and the icon width, and on the item's image.
    const bool into = TreeDropMarker::DropsInto(StoredImageOf(item), pos.x(),
                                                visualItemRect(item).left(), iconSize().width());
    // Set and Clear report a change, so the viewport repaints only when the marker moved.
    if (m_dropMarker.Set(indexFromItem(item), into)) viewport()->update();
}

void CNoteCataView::ClearDropMarker() {
    if (m_dropMarker.Clear()) viewport()->update();
}

void CNoteCataView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry this application's drag set are accepted; anything else, such as files
    // from outside, is refused.
    if (ObjectDrag::Carries(event->mimeData(), m_window.Context().Drag())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CNoteCataView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class scrolls near the edges; whether to accept is decided here.
    QTreeWidget::dragMoveEvent(event);
    if (!ObjectDrag::Carries(event->mimeData(), m_window.Context().Drag())) {
        event->ignore();
        return;
    }
    UpdateDropMarker(event->position().toPoint());
    // The move is offered only over a valid target, so the cursor shows refusal elsewhere.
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
    if (!ObjectDrag::Carries(event->mimeData(), m_window.Context().Drag())) {
        event->ignore();
        return;
    }
    // The marker is worked out again at the drop point, and target and mode are read from it
    // before it is cleared.
    UpdateDropMarker(event->position().toPoint());
    QTreeWidgetItem* target = m_dropMarker.IsSet() ? itemFromIndex(m_dropMarker.Target()) : nullptr;
    const bool into = m_dropMarker.Into();
    ClearDropMarker();
    m_window.SetStatusText(QString());
    if (target) DropOn(target, into);
    // The drop is accepted as a move even when no target was found.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CNoteCataView::paintEvent(QPaintEvent* event) {
    // The marker is painted after the items, on the viewport, in the highlight colour, so it lies
    // above them.
    QTreeWidget::paintEvent(event);
    QTreeWidgetItem* target = m_dropMarker.IsSet() ? itemFromIndex(m_dropMarker.Target()) : nullptr;
    if (!target) return;
    QPainter painter(viewport());
    m_dropMarker.Paint(painter, visualItemRect(target), palette().color(QPalette::Highlight));
}

// --- Mouse and keys ------------------------------------------------------------------

void CNoteCataView::mousePressEvent(QMouseEvent* event) {
    // Every press ends an earlier context-menu aim.
    m_contextItem = nullptr;
    if (event->button() == Qt::RightButton) {
        // A right click aims the context menu at the item; the selection, and with it what
        // the window shows, stays.
        m_contextItem = itemAt(event->position().toPoint());
        event->accept();
        return;
    }
    // A right press never reaches the base class, so it changes neither the current item nor the
    // selection.
    QTreeWidget::mousePressEvent(event);
}

void CNoteCataView::drawBranches(QPainter* painter, const QRect& rect,
                                 const QModelIndex& index) const {
    QTreeWidget::drawBranches(painter, rect, index);
    // Dotted lines from each item to its parent's line, and on past it to later siblings.
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (!item) return;
    const int indent = indentation();
    int depth = 0;
    // Depth counts parents: a top-level item has depth 0.
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
    // The position of an item among its siblings, and how many there are.
    auto place = [this](const QTreeWidgetItem* i) {
        // The cast is needed only because indexOfChild and indexOfTopLevelItem take non-const
        // items.
        auto* item = const_cast<QTreeWidgetItem*>(i);
        QTreeWidgetItem* parent = item->parent();
        return parent ? std::pair(parent->indexOfChild(item), parent->childCount())
                      : std::pair(indexOfTopLevelItem(item), topLevelItemCount());
    };
    auto hasNextSibling = [&place](const QTreeWidgetItem* i) {
        const auto [at, count] = place(i);
        return at + 1 < count;
    };
    auto hasPreviousSibling = [&place](const QTreeWidgetItem* i) { return place(i).first > 0; };
    painter->save();
    QColor colour = palette().color(QPalette::Mid);
    painter->setPen(QPen(colour, 1, Qt::DotLine));
    const int midY = rect.top() + rect.height() / 2;
    // The item's own column: right of the expand box, if any, to the label.
    const int ownX = rect.left() + depth * indent + indent / 2;
    const int box = item->childCount() > 0 ? 5 : 0;
    painter->drawLine(ownX + box, midY, rect.left() + (depth + 1) * indent - 2, midY);
    // The first top-level item has no line above it; every other item joins the line coming from
    // above.
    if (item->parent() || hasPreviousSibling(item))
        painter->drawLine(ownX, rect.top(), ownX, midY - box);
    if (hasNextSibling(item)) painter->drawLine(ownX, midY + box, ownX, rect.bottom());
    // Columns of the ancestors: a line goes on where an ancestor has later siblings.
    const QTreeWidgetItem* ancestor = item->parent();
    // Column depth-1 belongs to the parent, depth-2 to the grandparent, and so on. In the example,
    // x is 30 for the parent and 10 for the grandparent.
    for (int column = depth - 1; column >= 0 && ancestor; --column, ancestor = ancestor->parent()) {
        if (!hasNextSibling(ancestor)) continue;
        const int x = rect.left() + column * indent + indent / 2;
        painter->drawLine(x, rect.top(), x, rect.bottom());
    }
    painter->restore();
}

void CNoteCataView::keyPressEvent(QKeyEvent* event) {
    // Outside editing, Delete runs the tree's delete command and goes no further; while a label is
    // edited, the key reaches the editor.
    if (event->key() == Qt::Key_Delete && state() != EditingState) {
        Execute(cmd::kItemDelete);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// The bottom-right corner of an item's label, in viewport coordinates, where a menu opened from
// the keyboard is placed.
QPoint CNoteCataView::LabelBottomRight(QTreeWidgetItem* item) const {
    const QModelIndex index = indexFromItem(item);
    // The style option is filled like the delegate's, so the style gives the same text rectangle
    // the item is drawn with.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.text = item->text(0);
    option.icon = item->icon(0);
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (!option.icon.isNull()) option.features |= QStyleOptionViewItem::HasDecoration;
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The label ends where its text ends, not at the column's edge.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With text starting at 40, 60 pixels of text and a margin of 3, the right edge is 106, unless
    // the item's rectangle ends sooner.
    const int right =
        std::min(text.left() + option.fontMetrics.horizontalAdvance(option.text) + 2 * margin,
                 option.rect.right());
    return QPoint(right, option.rect.bottom());
}

void CNoteCataView::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* item = nullptr;
    QPoint at = event->globalPos();
    // Only a mouse request looks under the pointer; a keyboard request, or a click on empty space,
    // falls back to the current item.
    if (event->reason() == QContextMenuEvent::Mouse) item = itemAt(event->pos());
    if (!item) {
        item = currentItem();
        if (item && event->reason() != QContextMenuEvent::Mouse) {
            // A keyboard menu opens at the label's corner; a mouse request over empty space keeps
            // the pointer's position.
            at = viewport()->mapToGlobal(LabelBottomRight(item));
        }
    }
    if (!item) return;
    // Set while the menu runs so that CommandItem targets this item. If a command removes it,
    // DeleteTreeItem clears the pointer.
    m_contextItem = item;
    QMenu* menu = CreateContextMenu(item, this);
    menu->exec(at);
    delete menu;
    m_contextItem = nullptr;
}

}  // namespace tessely
