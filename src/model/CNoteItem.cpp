#include "model/CNoteItem.h"

#include "model/CTesselyDoc.h"

namespace tessely {

void CNoteItem::Tell(int stringId) const {
    if (m_pDoc) m_pDoc->Messages().ShowMessage(stringId);
}

}  // namespace tessely
