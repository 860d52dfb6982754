/*
 * Turns a name typed for a new or renamed note or category into a change of the notebook tree.
 * FileNew checks the name with NameFree, then has the parent create the object, puts it after its
 * siblings and marks the notebook modified. Rename hands the new name to the object's own Rename.
 */
#include "views/NewObjectFiling.h"

#include "model/CTesselyDoc.h"
#include "views/ObjectMoves.h"
#include "views/TreeObjects.h"

namespace tessely {

// A category name is checked only against sibling categories and a note title only against notes,
// so a note and a category in one parent may share a name.
bool NewObjectFiling::NameFree(const CNoteCata& parent, const std::string& name, bool category) {
    return !name.empty() && !(category ? parent.HasChild(name) : parent.HasNote(name));
}

NewObjectFiling::Result NewObjectFiling::FileNew(CNoteCata* parent, const std::string& name,
                                                 bool category, bool cancelled, CTesselyDoc& doc) {
    if (!parent) return {};
    if (!NameFree(*parent, name, category)) {
        // A cancelled edit with an unusable name returns the default Result, whose outcome is
        // Drop.
        if (cancelled) return {};
        // Only a taken note title is explained; a category's edit just asks again.
        if (!category && !name.empty()) doc.Messages().ShowMessage(msg::kNameTaken);
        return {Outcome::Reopen, nullptr};
    }
    CNoteItem* object = nullptr;
    if (category) {
        object = parent->NewChild(name);
    } else if (CNote* note = parent->NewNote(name)) {
        note->m_strExt = "htm";
        note->SetDocument(&doc);
        object = note;
    }
    // If the parent could not create the object, the new item is dropped as well.
    if (!object) return {};
    PlaceLast(*object);
    doc.SetModifiedFlag(true);
    return {Outcome::Filed, object};
}

NewObjectFiling::Renamed NewObjectFiling::Rename(CNoteItem* object, const std::string& name,
                                                 bool cancelled) {
    if (cancelled || !object || name.empty()) return Renamed::Refused;
    // Retyping the current name returns Unchanged before the object's Rename runs, so it is never
    // refused as a name in use.
    if (name == NameOf(object)) return Renamed::Unchanged;
    bool renamed = false;
    if (CNoteCata* category = AsCategory(object)) {
        renamed = category->Rename(name);
    } else if (CNote* note = AsNote(object)) {
        renamed = note->Rename(name);
    }
    return renamed ? Renamed::Renamed : Renamed::Refused;
}

}  // namespace tessely
