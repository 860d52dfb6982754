#pragma once
// The mark a drag leaves in the category tree: a frame round the item a drop goes into,
// or a bar under the item a drop goes after.

#include <QPersistentModelIndex>

class QColor;
class QPainter;
class QRect;

namespace tessely {

class TreeDropMarker {
public:
    // Whether a drop at x over an item with this stored image goes into it (the root
    // always; a category when on its label or right of it) rather than after it.
    static bool DropsInto(int storedImage, int x, int itemLeft, int iconWidth);

    // Marks target; true when the mark changed and the view is to be repainted.
    bool Set(const QModelIndex& target, bool into);
    // Takes the mark away; true when there was one.
    bool Clear();
    bool IsSet() const { return m_target.isValid(); }
    QModelIndex Target() const { return m_target; }
    bool Into() const { return m_into; }
    // Draws the mark over the target's rectangle.
    void Paint(QPainter& painter, const QRect& itemRect, const QColor& colour) const;

private:
    QPersistentModelIndex m_target;
    bool m_into = false;
};

}  // namespace tessely
