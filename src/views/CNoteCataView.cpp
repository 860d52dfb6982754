#include "views/CNoteCataView.h"

#include <QMenu>
#include <algorithm>
#include <stdexcept>

#include "content/ImportQueue.h"
#include "model/CTesselyDoc.h"
#include "views/CommandIds.h"
#include "views/CommandMenu.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/TreeCommandState.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {

// Language texts of the tree's new items and questions.
constexpr int kTextNewCategory = 33050;
constexpr int kTextNewNote = 33051;
constexpr int kAskDeleteNote = 33018;
constexpr int kAskDeleteCategory = 33068;
constexpr int kAskEmpty = 33103;

}  // namespace

CNoteCataView::CNoteCataView(CTesselyDoc& doc, NotebookWindowOps& window, QWidget* parent)
    : CataTreeWidget(doc, window, parent) {}

// --- Deleting ------------------------------------------------------------------------

bool CNoteCataView::RefuseWhenProtected() {
    if (!WriteProtected()) return false;
    m_doc.Messages().ShowMessage(msg::kWriteProtected);
    return true;
}

bool CNoteCataView::Ask(int text, const std::string& name) {
    return m_doc.Messages().ShowMessage(text, MessageButtons::YesNo, {name}) == MessageAnswer::Yes;
}

void CNoteCataView::StartQueuedImports() {
    if (ImportQueue* queue = m_window.Queue()) queue->StartQueuedImports();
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

// --- Commands ------------------------------------------------------------------------

TreeCommandState CNoteCataView::CommandStateOf(const QTreeWidgetItem* item) const {
    TreeCommandState::Item what;
    if (item) {
        what.image = StoredImageOf(item);
        what.parentImage = StoredImageOf(item->parent());
        what.inHierarchy = InHierarchy(item);
        const CNote* note = AsNote(ObjectOf(item));
        what.hasSource = note && note->m_storage == CNote::kStored && !note->m_source.empty();
    }
    return TreeCommandState(what,
                            m_window.Context().Clipboard().ContentKind() != NoteClipboard::kEmpty,
                            WriteProtected());
}

bool CNoteCataView::IsCommandEnabled(int id) const {
    return CommandStateOf(CommandItem()).IsEnabled(id);
}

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
        case kNoteNew: StartNewItem(item, id == kCataNew); return true;
        case kItemDelete: return DeleteItemOf(item);
        case kItemRename:
            if (!object || category == m_doc.Root()) return false;
            m_edit.Prepare(TreeLabelEdit::kRename, item);
            editItem(item);
            return true;
        case kItemCopy:
        case kItemCut:
            if (note) {
                m_window.Context().Clipboard().SetNote(note, id == kItemCut);
            } else if (category && category != m_doc.Root()) {
                m_window.Context().Clipboard().SetCategory(category, id == kItemCut);
            }
            return true;
        case kItemPaste: return category && PasteInto(item, *category);
        case kNoteProperties:
            if (note) m_window.ShowNoteProperties(note);
            return true;
        case kCataEmpty: EmptyCategoryOf(item); return true;
        case kImportLater:
        case kImportNow:
        case kImportCancel:
        case kImportAllLater:
        case kImportAllNow:
        case kImportCancelAll:
        case kImportDeleteAll: return RunImportCommand(id, item);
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
    QTreeWidgetItem* fresh =
        TreeItemIndex::NewItem(parent, UiText(category ? kTextNewCategory : kTextNewNote),
                               category ? kImgCategory : kImgStoredNote);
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
    CNoteCata* category =
        IsCategoryImage(StoredImageOf(item)) ? AsCategory(ObjectOf(item)) : nullptr;
    if (!category) return;
    SelectNote(category, true, false);
    if (!Ask(kAskEmpty, item->text(0).toStdString())) return;
    QTreeWidgetItem* categoryItem = FindCategoryItem(category);
    QTreeWidgetItem* before = currentItem();
    {
        QuietSelection quiet(*this);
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
    NoteClipboard& clipboard = m_window.Context().Clipboard();
    if (clipboard.ContentKind() == NoteClipboard::kEmpty) return false;
    const std::vector<CNoteItem*> held(clipboard.Categories().begin(),
                                       clipboard.Categories().end());
    if (MoveChecks::TooDeep(held, category)) {
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
    CNoteItem* selected = SelectedObject();
    std::vector<QTreeWidgetItem*> touched{item};
    bool pasted = false;
    {
        QuietSelection quiet(*this);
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
            if (image == kImgQueuedGroup)
                queue->QueueAllLater();
            else
                queue->FailedAllLater();
            selectGroup();
            break;
        case kImportAllNow:
            if (image == kImgScheduledGroup)
                queue->ScheduledAllNow();
            else
                queue->FailedAllNow();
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
    QMenu* menu = MakeCommandMenu(parent, TreeCommandState::MenuLayout(),
                                  [this, item](int id) { return IsMenuCommandEnabled(id, item); });
    const QPersistentModelIndex target(indexFromItem(item));
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const int id = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, id, target] {
            m_contextItem = target.isValid() ? itemFromIndex(target) : nullptr;
            Execute(id);
        });
    }
    return menu;
}

// --- Label edits ---------------------------------------------------------------------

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
        return fresh ? FileNewItem(item, mode, label, cancelled)
                     : RenameObject(object, label, cancelled);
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
    const bool taken =
        parent && (mode == kEditNewNote ? parent->HasNote(name) : parent->HasChild(name));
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

// --- Moves, paste and drops ----------------------------------------------------------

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
    hooks.insertCategory = [this, touched](CNoteCata& category) {
        PlaceObjectItem(category, touched);
    };
    return hooks;
}

void CNoteCataView::AfterMove(const std::vector<QTreeWidgetItem*>& touched,
                              CNoteItem* keepSelected) {
    QuietSelection quiet(*this);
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
    std::vector<CNoteItem*> objects = m_window.Context().Drag().objects;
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
        QuietSelection quiet(*this);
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
    const DragSet& drag = m_window.Context().Drag();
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

}  // namespace tessely
