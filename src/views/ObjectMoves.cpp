#include "views/ObjectMoves.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include "model/CTesselyDoc.h"

namespace tessely {

namespace {

bool IsCategory(const CNoteItem& item) { return item.GetKind() == CNoteItem::kCategory; }

// Whether target is one of the categories among objects or lies inside one.
bool InsideMovedCategory(const CNoteItem* target, const std::vector<CNoteItem*>& objects) {
    if (!target) return false;
    for (CNoteItem* object : objects) {
        if (!object || !IsCategory(*object)) continue;
        auto* category = static_cast<const CNoteCata*>(object);
        if (target == object) return true;
        if (target->IsDescendantOf(category)) return true;
    }
    return false;
}

// Files a detached object in category; false leaves it with the caller.
template <class T>
bool Attach(CNoteCata& category, std::unique_ptr<T>& object, const std::string& name,
            bool makeUnique) {
    if constexpr (std::is_same_v<T, CNote>) {
        return category.AddNote(object, name, makeUnique);
    } else {
        return category.AddChild(object, name, makeUnique);
    }
}

template <class T>
std::unique_ptr<T> Detach(CNoteCata& category, const std::string& name) {
    if constexpr (std::is_same_v<T, CNote>) {
        return category.DetachNote(name);
    } else {
        return category.DetachChild(name);
    }
}

template <class T>
const std::string& NameOf(const T& object) {
    if constexpr (std::is_same_v<T, CNote>) {
        return object.Title();
    } else {
        return object.Name();
    }
}

// Puts a detached object back under the name it had; that name was freed by the
// detach, so this succeeds unless memory runs out.
template <class T>
void PutBack(CNoteCata& parent, std::unique_ptr<T>& object, const std::string& name) {
    if (!object) return;
    if (!Attach(parent, object, name, false)) Attach(parent, object, name, true);
}

template <class T>
bool MoveTyped(T& item, CNoteCata& destination, const std::function<void(T&)>& insert) {
    CNoteCata* oldParent = item.Parent();
    const std::string oldName = NameOf(item);
    std::unique_ptr<T> detached = Detach<T>(*oldParent, oldName);
    if (!detached) return false;
    if (detached.get() != &item) {
        // The parent holds another object under this name: leave both alone.
        PutBack(*oldParent, detached, oldName);
        return false;
    }
    try {
        if (!Attach(destination, detached, oldName, true)) {
            PutBack(*oldParent, detached, oldName);
            return false;
        }
    } catch (...) {
        PutBack(*oldParent, detached, oldName);
        throw;
    }
    try {
        if (insert) insert(item);
    } catch (...) {
        // The tree has no item for the object in its new place: take it back.
        std::unique_ptr<T> back = Detach<T>(destination, NameOf(item));
        PutBack(*oldParent, back, oldName);
        throw;
    }
    return true;
}

}  // namespace

std::vector<CNoteItem*> SiblingOrder(const CNoteCata& category) {
    std::vector<CNoteItem*> order;
    for (const auto& [name, child] : category.Children()) order.push_back(child.get());
    for (const auto& [title, note] : category.Notes()) order.push_back(note.get());
    std::stable_sort(order.begin(), order.end(), [](const CNoteItem* a, const CNoteItem* b) {
        return a->m_position < b->m_position;
    });
    return order;
}

void RenumberPositions(CNoteCata& category) {
    std::int32_t position = 0;
    for (CNoteItem* item : SiblingOrder(category)) item->m_position = position++;
}

void PlaceLast(CNoteItem& item) {
    CNoteCata* parent = item.Parent();
    if (!parent) return;
    std::int32_t last = 0;
    for (CNoteItem* sibling : SiblingOrder(*parent)) {
        if (sibling != &item) last = std::max(last, sibling->m_position + 1);
    }
    item.m_position = last;
    RenumberPositions(*parent);
}

bool MoveItem(CNoteItem& item, CNoteCata& destination, const TreeInsertHooks& hooks) {
    CNoteCata* oldParent = item.Parent();
    if (!oldParent) return false;
    if (oldParent == &destination) return true;
    if (IsCategory(item)) {
        auto& category = static_cast<CNoteCata&>(item);
        // Checked before the detach, so that a refused move never takes the category out.
        if (&destination == &category || destination.IsDescendantOf(&category)) return false;
        return MoveTyped(category, destination, hooks.insertCategory);
    }
    if (item.GetKind() != CNoteItem::kNote) return false;
    return MoveTyped(static_cast<CNote&>(item), destination, hooks.insertNote);
}

int MoveObjects(const std::vector<CNoteItem*>& objects, CNoteCata& destination,
                CNoteItem* insertAfter, const TreeInsertHooks& hooks) {
    CTesselyDoc* doc = destination.Document();
    auto tell = [doc](int id) {
        if (doc) doc->Messages().ShowMessage(id);
    };
    if (doc && doc->Protection().IsWriteProtected()) {
        tell(msg::kWriteProtected);
        return 0;
    }
    if (InsideMovedCategory(&destination, objects) || InsideMovedCategory(insertAfter, objects) ||
        (insertAfter && std::find(objects.begin(), objects.end(), insertAfter) != objects.end())) {
        tell(msg::kIntoOwnSubtree);
        return 0;
    }
    // An anchor elsewhere would leave the moved objects without a place: drop into instead.
    if (insertAfter && insertAfter->Parent() != &destination) insertAfter = nullptr;

    std::vector<CNoteItem*> placed;
    std::set<CNoteCata*> sources;
    try {
        for (CNoteItem* object : objects) {
            if (!object || object->Document() != doc || !object->Parent()) continue;
            if (std::find(placed.begin(), placed.end(), object) != placed.end()) continue;
            CNoteCata* oldParent = object->Parent();
            if (!MoveItem(*object, destination, hooks)) continue;
            if (oldParent != &destination) sources.insert(oldParent);
            placed.push_back(object);
        }
    } catch (...) {
        tell(msg::kGenericFailure);
    }

    if (!placed.empty()) {
        // New order of destination: the rest as it was, the placed objects first in
        // reverse order, or right after the anchor in their order.
        std::vector<CNoteItem*> rest;
        for (CNoteItem* item : SiblingOrder(destination)) {
            if (std::find(placed.begin(), placed.end(), item) == placed.end()) rest.push_back(item);
        }
        std::vector<CNoteItem*> order;
        if (insertAfter) {
            for (CNoteItem* item : rest) {
                order.push_back(item);
                if (item == insertAfter) order.insert(order.end(), placed.begin(), placed.end());
            }
        } else {
            order.assign(placed.rbegin(), placed.rend());
            order.insert(order.end(), rest.begin(), rest.end());
        }
        std::int32_t position = 0;
        for (CNoteItem* item : order) item->m_position = position++;
        for (CNoteCata* source : sources) RenumberPositions(*source);
        if (doc) doc->SetModifiedFlag(true);
    }
    return static_cast<int>(placed.size());
}

}  // namespace tessely
