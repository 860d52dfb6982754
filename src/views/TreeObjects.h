#pragma once
// The notebook objects behind tree items, told apart by kind.

#include <string>

#include "model/CNote.h"
#include "model/CNoteCata.h"

namespace tessely {

inline CNote* AsNote(CNoteItem* object) {
    return object && object->GetKind() == CNoteItem::kNote ? static_cast<CNote*>(object) : nullptr;
}

inline CNoteCata* AsCategory(CNoteItem* object) {
    return object && object->GetKind() == CNoteItem::kCategory ? static_cast<CNoteCata*>(object)
                                                               : nullptr;
}

// A note's title or a category's name, as the tree, the list and the questions show it.
inline std::string NameOf(const CNoteItem* object) {
    if (!object) return {};
    if (object->GetKind() == CNoteItem::kNote) return static_cast<const CNote*>(object)->Title();
    if (object->GetKind() == CNoteItem::kCategory)
        return static_cast<const CNoteCata*>(object)->Name();
    return {};
}

}  // namespace tessely
