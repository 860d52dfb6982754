/*
 * Keeps each category tree item's object, stored image and group code in plain fields and answers
 * them through data() under the custom roles, so Qt's own role storage holds only the label.
 * Sorting goes through SortChildren, which sets the file-wide key that operator< reads and then
 * puts it back to Position.
 */
#include "views/CataTreeItem.h"

#include <climits>

#include "model/CNoteItem.h"
#include "views/TreeImages.h"
#include "views/TreeItemKinds.h"

namespace tessely {

namespace {

// Which order operator< gives while a sort runs (the UI thread only).
CataTreeItem::SortKey g_sortKey = CataTreeItem::SortKey::Position;

}  // namespace

CataTreeItem::CataTreeItem(const QString& label, int image, CNoteItem* object, int group)
    : QTreeWidgetItem(kType), m_object(object), m_image(image), m_group(group) {
    setText(0, label);
}

CataTreeItem* CataTreeItem::From(QTreeWidgetItem* item) {
    return item && item->type() == kType ? static_cast<CataTreeItem*>(item) : nullptr;
}

const CataTreeItem* CataTreeItem::From(const QTreeWidgetItem* item) {
    return item && item->type() == kType ? static_cast<const CataTreeItem*>(item) : nullptr;
}

void CataTreeItem::SortChildren(QTreeWidgetItem* item, SortKey key) {
    if (!item) return;
    // Set before sortChildren because Qt calls operator< with no way to pass a sort key.
    g_sortKey = key;
    item->sortChildren(0, Qt::AscendingOrder);
    g_sortKey = SortKey::Position;
}

int CataTreeItem::Shown() const {
    // Example: an expanded category with three children shows kImgCategoryOpen, while a collapsed
    // or childless one shows its stored image.
    return m_image == kImgCategory && childCount() > 0 && isExpanded() ? kImgCategoryOpen : m_image;
}

QVariant CataTreeItem::data(int column, int role) const {
    switch (role) {
        case Qt::DecorationRole: return TreeImage(Shown());
        // The pointer travels as an integer, so an item without an object gives 0.
        case kObjectRole: return QVariant::fromValue(reinterpret_cast<quintptr>(m_object));
        case kImageRole: return Shown();
        case kGroupRole: return m_group;
        default: return QTreeWidgetItem::data(column, role);
    }
}

bool CataTreeItem::operator<(const QTreeWidgetItem& other) const {
    const CataTreeItem* o = From(&other);
    // Items of other types fall back to Qt's default comparison.
    if (!o) return QTreeWidgetItem::operator<(other);
    if (g_sortKey == SortKey::Label) return text(0).compare(o->text(0), Qt::CaseInsensitive) < 0;
    return Position() < o->Position();
}

// Items without an object sort last, because INT_MAX is not below any stored position.
std::int32_t CataTreeItem::Position() const { return m_object ? m_object->m_position : INT_MAX; }

}  // namespace tessely
