#pragma once
// The items of one category tree by what they show, so that nothing searches the tree:
// the hierarchy item of every category and note, the note-ID map, a note's items under
// the date groups and under its import-state group, and the fixed groups. It makes the
// items it keeps; the widget owns them once they are in it.

#include <QString>
#include <Qt>
#include <cstdint>
#include <ctime>
#include <functional>
#include <unordered_map>
#include <vector>

class QTreeWidgetItem;

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;

class TreeItemIndex {
public:
    TreeItemIndex();

    // The clock the date groups use; the system clock when now is empty.
    void SetClock(std::function<std::time_t()> now);

    // Forgets every item (the widget has dropped them).
    void Clear();
    // Forgets every earlier item and builds the root item with everything below root
    // (which may be null), the recent group with its date groups and the import group with
    // its state groups; returns the three top-level items in order.
    std::vector<QTreeWidgetItem*> Build(CNoteCata* root);
    // Sorts the groups listed by name: date groups, failed and scheduled imports.
    void SortGroupsByLabel();

    QTreeWidgetItem* Root() const { return m_rootItem; }
    // The item of a fixed group by its group code, or null.
    QTreeWidgetItem* Group(int groupCode) const;
    // The group of an import state, or null for a state shown under none.
    QTreeWidgetItem* StateGroup(int importState) const;
    // Hierarchy items, or null (the root category is not among them).
    QTreeWidgetItem* FindCategory(const CNoteCata* category) const;
    QTreeWidgetItem* FindNote(const CNote* note) const;
    QTreeWidgetItem* FindById(std::uint32_t id) const;
    bool InHierarchy(const QTreeWidgetItem* item) const;

    // New items, added as last child of parent when one is given.
    // What an item of a filed note or category allows: editing its label, dragging it and
    // dropping on it.
    static constexpr Qt::ItemFlags kObjectItemFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                      Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                                                      Qt::ItemIsDropEnabled;
    static QTreeWidgetItem* NewItem(QTreeWidgetItem* parent, const QString& label, int image);
    static QTreeWidgetItem* NewObjectItem(QTreeWidgetItem* parent, CNoteItem* object);
    // A new hierarchy item for category with everything below it, entered here.
    QTreeWidgetItem* NewCategoryItem(CNoteCata* category);

    void EnterCategory(QTreeWidgetItem* item, CNoteCata* category);
    void EnterNote(QTreeWidgetItem* item, CNote* note);
    // Adds the note's items to the date groups it belongs to; a new note counts as today's.
    void AddToDateGroups(CNote* note, bool newNote);
    // Forgets the note's items under the date groups and hands them over.
    std::vector<QTreeWidgetItem*> TakeDateItems(const CNote* note);
    // The note's item under its import-state group.
    QTreeWidgetItem* StatusItem(const CNote* note) const;
    QTreeWidgetItem* TakeStatusItem(const CNote* note);
    void SetStatusItem(const CNote* note, QTreeWidgetItem* item);
    // Every item of the object shows its current name (the root keeps its own label).
    void Relabel(CNoteItem* object);
    // Forgets every hierarchy entry of item and everything below it. Objects are used as
    // keys only: they may be gone already.
    void Forget(QTreeWidgetItem* item);

    // The next or previous note item in tree order after start, or null.
    static QTreeWidgetItem* AdjacentNoteItem(QTreeWidgetItem* start, bool forward);

private:
    void FillCategory(QTreeWidgetItem* item, CNoteCata& category);

    std::function<std::time_t()> m_now;

    QTreeWidgetItem* m_rootItem = nullptr;
    QTreeWidgetItem* m_recentItem = nullptr;
    QTreeWidgetItem* m_dateItems[3] = {nullptr, nullptr, nullptr};
    QTreeWidgetItem* m_importItem = nullptr;
    QTreeWidgetItem* m_importingItem = nullptr;
    QTreeWidgetItem* m_queuedItem = nullptr;
    QTreeWidgetItem* m_failedItem = nullptr;
    QTreeWidgetItem* m_scheduledItem = nullptr;

    std::unordered_map<const CNoteCata*, QTreeWidgetItem*> m_categoryItems;
    std::unordered_map<const CNote*, QTreeWidgetItem*> m_noteItems;
    std::unordered_map<std::uint32_t, QTreeWidgetItem*> m_noteIds;
    std::unordered_map<const CNote*, std::vector<QTreeWidgetItem*>> m_dateNoteItems;
    std::unordered_map<const CNote*, QTreeWidgetItem*> m_statusItems;
};

}  // namespace tessely
