/*
 * Gives note items a way to show a message through their document and to test whether a category
 * lies anywhere above them.
 */
#include "model/CNoteItem.h"

#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"

namespace tessely {

void CNoteItem::Tell(int stringId) const {
    if (m_pDoc) m_pDoc->Messages().ShowMessage(stringId);
}

bool CNoteItem::IsDescendantOf(const CNoteCata* category) const {
    for (const CNoteCata* p = Parent(); p; p = p->Parent()) {
        if (p == category) return true;
    }
    return false;
}

}  // namespace tessely
