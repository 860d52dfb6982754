#pragma once
// What becomes of a name typed for a new note or category, or for a renamed one, wherever
// it was typed (the category tree or the note list). Plain C++: the view decides from the
// result what happens to its item.

#include <string>

namespace tessely {

class CNoteCata;
class CNoteItem;
class CTesselyDoc;

class NewObjectFiling {
public:
    enum class Outcome {
        Filed,   // made, placed after its siblings, the notebook marked modified
        Reopen,  // empty or taken: the edit asks again
        Drop,    // the new item goes
    };
    struct Result {
        Outcome outcome = Outcome::Drop;
        CNoteItem* object = nullptr;  // when filed
    };

    // Whether a new category (or note) may take name in parent: not empty, not in use by
    // one of its own kind.
    static bool NameFree(const CNoteCata& parent, const std::string& name, bool category);

    // Files a new category or note (an HTML page of doc) in parent. A name that cannot be
    // filed asks again, and a taken note title says so first; when the edit was cancelled
    // the new item goes instead, so that Escape never traps the user in the edit. Without
    // a parent the item goes too.
    static Result FileNew(CNoteCata* parent, const std::string& name, bool category, bool cancelled,
                          CTesselyDoc& doc);

    enum class Renamed { Renamed, Unchanged, Refused };
    // Renames a note or category; a cancelled edit, an empty name and a name in use are
    // refused. The notebook is not marked: the caller relabels its items first.
    static Renamed Rename(CNoteItem* object, const std::string& name, bool cancelled);
};

}  // namespace tessely
