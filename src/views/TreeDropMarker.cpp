/*
 * Keeps the target and the kind of the drop mark as a persistent index and a flag, reports whether
 * a change needs a repaint, and draws the mark as a frame or as a 2-pixel bar.
 */
#include "views/TreeDropMarker.h"

#include <QPainter>

#include "views/TreeItemKinds.h"

namespace tessely {

// With itemLeft 40 and iconWidth 16, a drop on a category at x 56 goes into it and one at x 50
// goes after it; groups and notes always take a drop after them.
bool TreeDropMarker::DropsInto(int storedImage, int x, int itemLeft, int iconWidth) {
    if (storedImage == kImgRoot) return true;
    // On the label or right of it: into; on the picture or left of it: after.
    return storedImage == kImgCategory && x >= itemLeft + iconWidth;
}

bool TreeDropMarker::Set(const QModelIndex& target, bool into) {
    // The same target and the same kind need no repaint.
    if (target == m_target && into == m_into) return false;
    m_target = QPersistentModelIndex(target);
    m_into = into;
    return true;
}

bool TreeDropMarker::Clear() {
    // Only the target's validity counts here; m_into keeps its last value.
    if (!m_target.isValid()) return false;
    m_target = QPersistentModelIndex();
    return true;
}

void TreeDropMarker::Paint(QPainter& painter, const QRect& rect, const QColor& colour) const {
    if (m_into) {
        painter.setPen(QPen(colour, 1));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        painter.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), colour);
    }
}

}  // namespace tessely
