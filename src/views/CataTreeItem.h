#pragma once
// One item of the category tree. It keeps its object, stored image and group code itself,
// so that neither building nor painting stores a variant or an icon per item. Categories
// answer their picture when asked: open with children when expanded, else closed.

#include <QTreeWidgetItem>
#include <cstdint>

namespace tessely {

class CNoteItem;

class CataTreeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    // Item roles: the object (CNoteItem*, null for groups), the image index as shown and
    // the group code of a fixed group.
    static constexpr int kObjectRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kGroupRole = Qt::UserRole + 2;

    // How SortChildren orders siblings.
    enum class SortKey { Position, Label };

    CataTreeItem(const QString& label, int image, CNoteItem* object, int group);

    // The tree's own item behind item, or null for any other.
    static CataTreeItem* From(QTreeWidgetItem* item);
    static const CataTreeItem* From(const QTreeWidgetItem* item);
    // Sorts the children of item, by their objects' positions or case-blind by label.
    static void SortChildren(QTreeWidgetItem* item, SortKey key);

    // The image index as shown: 1 or 2 for a category by its expanded state.
    int Shown() const;
    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;

    CNoteItem* m_object;
    int m_image;  // as stored: 1 for every category
    int m_group;
    std::uint32_t m_noteId = 0;  // entered in the note-ID map under this number

private:
    std::int32_t Position() const;
};

}  // namespace tessely
