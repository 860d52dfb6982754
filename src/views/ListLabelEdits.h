#pragma once
// What the note list's label edits do to the notebook: a new row files its note or
// category under the name typed (NewObjectFiling) and the tree adds its item; a renamed
// row renames its object and the tree relabels its items. The list widget holds one and
// hands it every edit that ends.

#include <string>

class QString;

namespace tessely {

class CCataListView;

class ListLabelEdits {
public:
    explicit ListLabelEdits(CCataListView& list) : m_list(list) {}
    ListLabelEdits(const ListLabelEdits&) = delete;
    ListLabelEdits& operator=(const ListLabelEdits&) = delete;

    // Ends the running edit with text (cancelled: Escape). False when refused; the edit
    // may then reopen for another name.
    bool End(const QString& text, bool cancelled);

private:
    bool EndNewItem(const std::string& name, bool cancelled, bool category);
    bool EndRename(const std::string& name, bool cancelled);

    CCataListView& m_list;
};

}  // namespace tessely
