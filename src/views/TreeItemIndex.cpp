/*
 * Keeps maps from notebook objects, note IDs and fixed groups to the tree items that show them, so
 * lookups need no tree search. Build clears the maps and makes the root, recent and import
 * top-level items with their fixed child groups. It then gives each note of root its date-group
 * items and fills the hierarchy through FillCategory, which records every category and note item
 * with EnterCategory and EnterNote. Later edits use the same Enter and AddToDateGroups calls, and
 * Forget, TakeDateItems and TakeStatusItem drop the entries of items the caller removes. Relabel
 * and AdjacentNoteItem read these maps and the widget's order.
 */
#include "views/TreeItemIndex.h"

#include <QTreeWidget>
#include <algorithm>

#include "views/CataTreeItem.h"
#include "views/DateGroups.h"
#include "views/ObjectMoves.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/UiText.h"

namespace tessely {

namespace {

// Language texts of the fixed items' labels.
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

// Default clock; SetClock falls back to it when given an empty function.
std::time_t SystemNow() { return std::time(nullptr); }

// Yields a value-initialized mapped_type for an absent key, so pointer maps give null, and no
// entry is created as operator[] would.
template <typename Map, typename Key>
typename Map::mapped_type Lookup(const Map& map, const Key& key) {
    auto it = map.find(key);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

// Erases key from map only while it still names item.
template <typename Map, typename Key>
void EraseIfItem(Map& map, const Key& key, const QTreeWidgetItem* item) {
    // EnterNote and EnterCategory overwrite a key with a newer item, so the check lets Forget on
    // an old item leave the newer entry in place.
    auto it = map.find(key);
    if (it != map.end() && it->second == item) map.erase(it);
}

}  // namespace

TreeItemIndex::TreeItemIndex() : m_now(SystemNow) {}

void TreeItemIndex::SetClock(std::function<std::time_t()> now) {
    // An empty std::function throws when called, which AddToDateGroups would do through m_now.
    m_now = now ? std::move(now) : SystemNow;
}

// Only pointers are forgotten; the items belong to the widget and are not deleted here.
void TreeItemIndex::Clear() {
    m_categoryItems.clear();
    m_noteItems.clear();
    m_noteIds.clear();
    m_dateNoteItems.clear();
    m_statusItems.clear();
    m_rootItem = m_recentItem = m_importItem = nullptr;
    m_importingItem = m_queuedItem = m_failedItem = m_scheduledItem = nullptr;
    // With null date slots, AddToDateGroups adds nothing until Build makes the groups again.
    std::fill(std::begin(m_dateItems), std::end(m_dateItems), nullptr);
}

// An item with no object, used for fixed groups and placeholders; its flags allow neither label
// edits nor drag and drop.
QTreeWidgetItem* TreeItemIndex::NewItem(QTreeWidgetItem* parent, const QString& label, int image) {
    auto* item = new CataTreeItem(label, image, nullptr, 0);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (parent) parent->addChild(item);
    return item;
}

// Any object that is not a note gets the category image; notes get the stored or link image by
// storage kind, which AdjacentNoteItem later uses to tell note items apart.
QTreeWidgetItem* TreeItemIndex::NewObjectItem(QTreeWidgetItem* parent, CNoteItem* object) {
    int image = kImgCategory;
    if (CNote* note = AsNote(object)) {
        image = note->m_storage == CNote::kStored ? kImgStoredNote : kImgLinkNote;
    }
    auto* item = new CataTreeItem(QString::fromStdString(NameOf(object)), image, object, 0);
    item->setFlags(kObjectItemFlags);
    if (parent) parent->addChild(item);
    return item;
}

std::vector<QTreeWidgetItem*> TreeItemIndex::Build(CNoteCata* root) {
    Clear();
    // Each fixed group is tagged with its group code, which Group() maps back to the item.
    auto group = [](QTreeWidgetItem* parent, int text, int image, int code) {
        QTreeWidgetItem* item = NewItem(parent, UiText(text), image);
        CataTreeItem::From(item)->m_group = code;
        return item;
    };
    // Built apart from the widget and handed over whole: the model then hears of three
    // top-level items instead of every note.
    auto* rootItem = new CataTreeItem(UiText(kTextNotebook), kImgRoot, root, 0);
    // The root accepts drops but, unlike object items, cannot be edited or dragged.
    rootItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    QTreeWidgetItem* recent = group(nullptr, kTextRecent, kImgRecentGroup, kGroupRecent);
    const int dateTexts[3] = {kTextToday, kTextYesterday, kTextThisWeek};
    for (int i = 0; i < 3; ++i) {
        // Group codes of the three date groups are consecutive, so index i gives kGroupToday + i;
        // for example, i = 2 gives 4, kGroupThisWeek.
        m_dateItems[i] = group(recent, dateTexts[i], kImgDateGroup, kGroupToday + i);
    }
    QTreeWidgetItem* imports = group(nullptr, kTextImports, kImgImportGroup, kGroupImport);
    m_importingItem = group(imports, kTextImporting, kImgImportingGroup, kGroupImporting);
    m_queuedItem = group(imports, kTextQueued, kImgQueuedGroup, kGroupQueued);
    m_scheduledItem = group(imports, kTextScheduled, kImgScheduledGroup, kGroupScheduled);
    m_failedItem = group(imports, kTextFailed, kImgFailedGroup, kGroupFailed);
    m_rootItem = rootItem;
    m_recentItem = recent;
    m_importItem = imports;

    // With a null root the fixed groups are built and the root item stays empty.
    if (root) {
        // Existing notes are placed by their stored date against the clock (newNote false), before
        // the hierarchy is filled.
        root->ForEachNote([this](CNote& note) { AddToDateGroups(&note, false); });
        FillCategory(rootItem, *root);
    }
    // Returned in display order; the caller puts them into the widget, which then owns them.
    return {rootItem, recent, imports};
}

// Only these five groups are label-sorted; the importing and queued groups keep insertion order.
void TreeItemIndex::SortGroupsByLabel() {
    for (QTreeWidgetItem* item :
         {m_dateItems[0], m_dateItems[1], m_dateItems[2], m_failedItem, m_scheduledItem}) {
        CataTreeItem::SortChildren(item, CataTreeItem::SortKey::Label);
    }
}

// Null for an unknown code, and for every code before Build or after Clear.
QTreeWidgetItem* TreeItemIndex::Group(int groupCode) const {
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

QTreeWidgetItem* TreeItemIndex::StateGroup(int importState) const {
    switch (importState) {
        case CNote::kImporting: return m_importingItem;
        case CNote::kQueued: return m_queuedItem;
        case CNote::kFailed: return m_failedItem;
        case CNote::kScheduled: return m_scheduledItem;
        default: return nullptr;
    }
}

QTreeWidgetItem* TreeItemIndex::FindCategory(const CNoteCata* category) const {
    // Build never enters the root category, so it gives null here; Root() returns its item.
    return Lookup(m_categoryItems, category);
}

QTreeWidgetItem* TreeItemIndex::FindNote(const CNote* note) const {
    return Lookup(m_noteItems, note);
}

// Keyed by the m_id that EnterNote recorded; a later note with the same ID replaces the entry.
QTreeWidgetItem* TreeItemIndex::FindById(std::uint32_t id) const { return Lookup(m_noteIds, id); }

// Climbs to the top-level ancestor, so items under the recent or import groups answer false.
bool TreeItemIndex::InHierarchy(const QTreeWidgetItem* item) const {
    if (!item) return false;
    while (item->parent()) item = item->parent();
    return item == m_rootItem;
}

// The item has no parent yet; its subtree is entered in the maps, but FillCategory makes no
// date-group items for its notes.
QTreeWidgetItem* TreeItemIndex::NewCategoryItem(CNoteCata* category) {
    QTreeWidgetItem* item = NewObjectItem(nullptr, category);
    EnterCategory(item, category);
    FillCategory(item, *category);
    return item;
}

// Recursion depth follows category nesting; each child goes in as the last child, keeping
// SiblingOrder.
void TreeItemIndex::FillCategory(QTreeWidgetItem* item, CNoteCata& category) {
    // SiblingOrder is already the tree's order: by position, sub-categories first.
    for (CNoteItem* object : SiblingOrder(category)) {
        QTreeWidgetItem* child = NewObjectItem(item, object);
        if (CNoteCata* sub = AsCategory(object)) {
            EnterCategory(child, sub);
            FillCategory(child, *sub);
        } else {
            // Any object that is not a category is taken as a note.
            EnterNote(child, static_cast<CNote*>(object));
        }
    }
}

void TreeItemIndex::EnterCategory(QTreeWidgetItem* item, CNoteCata* category) {
    m_categoryItems[category] = item;
}

void TreeItemIndex::EnterNote(QTreeWidgetItem* item, CNote* note) {
    m_noteItems[note] = item;
    m_noteIds[note->m_id] = item;
    // The item keeps the ID so Forget can erase the ID entry from the item alone.
    if (CataTreeItem* t = CataTreeItem::From(item)) t->m_noteId = note->m_id;
}

void TreeItemIndex::AddToDateGroups(CNote* note, bool newNote) {
    DateGroupMembership m;
    if (newNote) {
        // A note that arrives now counts as today's, whatever date it carries.
        m.today = m.thisWeek = true;
    } else {
        m = DateGroupsFor(note->m_date, LocalDayAt(m_now()));
    }
    // Same order as m_dateItems. A new note thus gets two items, one under today and one under
    // this week; a second call without TakeDateItems adds more.
    const bool in[3] = {m.today, m.yesterday, m.thisWeek};
    for (int i = 0; i < 3; ++i) {
        if (!in[i] || !m_dateItems[i]) continue;
        m_dateNoteItems[note].push_back(NewObjectItem(m_dateItems[i], note));
    }
}

// Hands the items over without deleting them; empty when the note has none.
std::vector<QTreeWidgetItem*> TreeItemIndex::TakeDateItems(const CNote* note) {
    auto it = m_dateNoteItems.find(note);
    if (it == m_dateNoteItems.end()) return {};
    std::vector<QTreeWidgetItem*> items = std::move(it->second);
    m_dateNoteItems.erase(it);
    return items;
}

QTreeWidgetItem* TreeItemIndex::StatusItem(const CNote* note) const {
    return Lookup(m_statusItems, note);
}

// Null when nothing is recorded; erasing an absent key does nothing.
QTreeWidgetItem* TreeItemIndex::TakeStatusItem(const CNote* note) {
    QTreeWidgetItem* item = StatusItem(note);
    m_statusItems.erase(note);
    return item;
}

void TreeItemIndex::SetStatusItem(const CNote* note, QTreeWidgetItem* item) {
    m_statusItems[note] = item;
}

// A note's label shows in its hierarchy item, each date-group item and its status item; a category
// only in its hierarchy item.
void TreeItemIndex::Relabel(CNoteItem* object) {
    if (!object) return;
    const QString label = QString::fromStdString(NameOf(object));
    if (CNoteCata* category = AsCategory(object)) {
        if (QTreeWidgetItem* item = FindCategory(category)) item->setText(0, label);
        return;
    }
    const CNote* note = static_cast<CNote*>(object);
    if (QTreeWidgetItem* item = FindNote(note)) item->setText(0, label);
    if (auto it = m_dateNoteItems.find(note); it != m_dateNoteItems.end()) {
        for (QTreeWidgetItem* item : it->second) item->setText(0, label);
    }
    if (QTreeWidgetItem* item = StatusItem(note)) item->setText(0, label);
}

// Depth-first walk with an explicit stack instead of recursion. Date-group and status entries are
// left alone; the Take calls handle those.
void TreeItemIndex::Forget(QTreeWidgetItem* item) {
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        for (int i = 0; i < current->childCount(); ++i) pending.push_back(current->child(i));
        const CataTreeItem* t = CataTreeItem::From(current);
        // Fixed groups and placeholders carry no object, so they have no entries.
        if (!t || !t->m_object) continue;
        if (t->m_object->GetKind() == CNoteItem::kCategory) {
            EraseIfItem(m_categoryItems, static_cast<const CNoteCata*>(t->m_object), current);
        } else {
            EraseIfItem(m_noteItems, static_cast<const CNote*>(t->m_object), current);
            EraseIfItem(m_noteIds, t->m_noteId, current);
        }
    }
}

// Walks the whole widget from start, descending into the first child (the last going backward),
// else to the next sibling, else to the nearest ancestor's sibling, until an item with a note
// image turns up; the walk crosses top-level items.
QTreeWidgetItem* TreeItemIndex::AdjacentNoteItem(QTreeWidgetItem* start, bool forward) {
    if (!start) return nullptr;
    QTreeWidget* tree = start->treeWidget();
    auto sibling = [tree, forward](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        QTreeWidgetItem* parent = item->parent();
        // An item with no parent and no widget has no siblings.
        if (!parent && !tree) return nullptr;
        const int index = (parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item)) +
                          (forward ? 1 : -1);
        // Past the end, child() and topLevelItem() return null, so only a negative index needs
        // this check.
        if (index < 0) return nullptr;
        return parent ? parent->child(index) : tree->topLevelItem(index);
    };
    auto climb = [&sibling](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) {
            if (QTreeWidgetItem* s = sibling(p)) return s;
        }
        return nullptr;
    };
    QTreeWidgetItem* next = start;
    // A note start is stepped past so a different note is found; any other start is looked into,
    // so going forward from a category whose first child is a note returns that note.
    if (IsNoteImage(CataTreeItem::From(start) ? CataTreeItem::From(start)->m_image : -1)) {
        next = sibling(start);
        if (!next) next = climb(start);
    }
    while (next) {
        const CataTreeItem* t = CataTreeItem::From(next);
        if (t && IsNoteImage(t->m_image)) return next;
        if (next->childCount() > 0) {
            next = next->child(forward ? 0 : next->childCount() - 1);
        } else {
            QTreeWidgetItem* s = sibling(next);
            next = s ? s : climb(next);
        }
    }
    return nullptr;
}

}  // namespace tessely
