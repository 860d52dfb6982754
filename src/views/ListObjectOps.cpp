#include "views/ListObjectOps.h"

#include "model/CTesselyDoc.h"
#include "views/NoteClipboard.h"
#include "views/ObjectMoves.h"

namespace tessely {

bool ListObjectOps::NameFree(const CNoteCata& parent, const std::string& name, bool category) {
    return !name.empty() && !(category ? parent.HasChild(name) : parent.HasNote(name));
}

CNoteItem* ListObjectOps::FileNew(CNoteCata& parent, const std::string& name, bool category,
                                  CTesselyDoc& doc) {
    CNoteItem* object = nullptr;
    if (category) {
        object = parent.NewChild(name);
    } else if (CNote* note = parent.NewNote(name)) {
        note->m_strExt = "htm";
        note->SetDocument(&doc);
        object = note;
    }
    if (object) PlaceLast(*object);
    return object;
}

bool ListObjectOps::Rename(CNoteItem& object, const std::string& name) {
    switch (object.GetKind()) {
        case CNoteItem::kCategory: return static_cast<CNoteCata&>(object).Rename(name);
        case CNoteItem::kNote: return static_cast<CNote&>(object).Rename(name);
        default: return false;
    }
}

std::string ListObjectOps::Label(const CNoteItem& object) {
    if (object.GetKind() == CNoteItem::kCategory)
        return static_cast<const CNoteCata&>(object).Name();
    if (object.GetKind() == CNoteItem::kNote) return static_cast<const CNote&>(object).Title();
    return {};
}

bool ListObjectOps::Copy(NoteClipboard& clipboard, const std::vector<CNoteItem*>& objects,
                         bool oneRow, bool cut) {
    std::vector<CNoteCata*> categories;
    std::vector<CNote*> notes;
    for (CNoteItem* object : objects) {
        if (!object) continue;
        if (object->GetKind() == CNoteItem::kCategory)
            categories.push_back(static_cast<CNoteCata*>(object));
        if (object->GetKind() == CNoteItem::kNote) notes.push_back(static_cast<CNote*>(object));
    }
    if (categories.empty() && notes.empty()) return false;
    clipboard.Clear();
    if (oneRow) {
        if (categories.empty()) {
            clipboard.SetNote(notes.front(), cut);
        } else {
            clipboard.SetCategory(categories.front(), cut);
        }
    } else {
        clipboard.SetLists(std::move(categories), std::move(notes), cut);
    }
    return true;
}

}  // namespace tessely
