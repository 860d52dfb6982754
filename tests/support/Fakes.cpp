/*
 * Gives the fake views a printable name for an item: a note's title, otherwise the category's
 * name.
 */
#include "support/Fakes.h"

#include "model/CNoteCata.h"

namespace tessely::test {

std::string FakeViews::Name(const void* p) {
    auto* item = static_cast<const CNoteItem*>(p);
    if (item->GetKind() == CNoteItem::kNote) return static_cast<const CNote*>(item)->Title();
    return static_cast<const CNoteCata*>(item)->Name();
}

}  // namespace tessely::test
