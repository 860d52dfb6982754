/*
 * Carries out drops and pastes on the category tree. DropOn checks the target and picks the
 * destination category; DropObjects and PasteInto run the move or paste with insert hooks. Each
 * hook call lands in PlaceObjectItem, which moves an existing item or builds new ones under the
 * destination's item and records the parents it touched. AfterMove then re-sorts each touched
 * parent by position once, restores the earlier selection and accepts it.
 */
#include "views/TreeMoves.h"

#include <algorithm>
#include <stdexcept>

#include "model/CTesselyDoc.h"
#include "views/CNoteCataView.h"
#include "views/NoteClipboard.h"
#include "views/NotebookWindowOps.h"
#include "views/TreeItemKinds.h"
#include "views/TreeObjects.h"
#include "views/ViewContext.h"

namespace tessely {

void TreeMoves::PlaceObjectItem(CNoteItem& object, std::vector<QTreeWidgetItem*>* touched) {
    QTreeWidgetItem* destination = m_tree.FindCategoryItem(object.Parent());
    // Throwing makes the caller put the object back where its item still is.
    if (!destination) throw std::runtime_error("no tree item for the destination");
    CNoteCata* category = AsCategory(&object);
    QTreeWidgetItem* existing = m_tree.FindObjectItem(&object);
    // Without an existing item that has a parent, the object is new to the tree and gets fresh
    // items.
    if (existing && existing->parent()) {
        // The same object moved: its item moves with everything below it.
        QTreeWidgetItem* oldParent = existing->parent();
        if (touched) touched->push_back(oldParent);
        // Removed first because addChild ignores an item that still has a parent.
        oldParent->removeChild(existing);
        try {
            destination->addChild(existing);
        } catch (...) {
            oldParent->addChild(existing);  // the object goes back there too
            throw;
        }
    } else if (category) {
        m_tree.InsertCategoryItem(destination, category);
        // A new category's notes count as new notes, so each shows under today and this week.
        category->ForEachNote([this](CNote& note) { m_tree.Items().AddToDateGroups(&note, true); });
    } else {
        m_tree.InsertNoteItem(destination, static_cast<CNote*>(&object));
    }
    // Both the old parent and the destination are re-sorted in AfterMove.
    if (touched) touched->push_back(destination);
}

// The hooks hold this and the touched pointer, so they must not outlive the call they are passed
// to.
TreeInsertHooks TreeMoves::PlacementHooks(std::vector<QTreeWidgetItem*>* touched) {
    TreeInsertHooks hooks;
    hooks.insertNote = [this, touched](CNote& note) { PlaceObjectItem(note, touched); };
    hooks.insertCategory = [this, touched](CNoteCata& category) {
        PlaceObjectItem(category, touched);
    };
    return hooks;
}

void TreeMoves::AfterMove(const std::vector<QTreeWidgetItem*>& touched, CNoteItem* keepSelected) {
    CNoteCataView::QuietSelection quiet(m_tree);
    std::vector<QTreeWidgetItem*> done;
    for (QTreeWidgetItem* item : touched) {
        // A parent touched several times, such as the destination of every moved object, is sorted
        // once; null entries, such as a destination without an item, are skipped.
        if (!item || std::find(done.begin(), done.end(), item) != done.end()) continue;
        done.push_back(item);
        CataTreeItem::SortChildren(item, CataTreeItem::SortKey::Position);
    }
    if (keepSelected) {
        QTreeWidgetItem* item = m_tree.FindObjectItem(keepSelected);
        // The current item is set only when it changes.
        if (item && item != m_tree.currentItem()) m_tree.setCurrentItem(item);
    }
    m_tree.AcceptSelection();
    m_tree.viewport()->update();
}

bool TreeMoves::PasteInto(QTreeWidgetItem* item, CNoteCata& category) {
    NoteClipboard& clipboard = m_tree.Window().Context().Clipboard();
    // An empty clipboard is refused before anything is touched.
    if (clipboard.ContentKind() == NoteClipboard::kEmpty) return false;
    CNoteItem* selected = m_tree.SelectedObject();
    std::vector<QTreeWidgetItem*> touched{item};
    bool pasted = false;
    {
        CNoteCataView::QuietSelection quiet(m_tree);
        // The clipboard refuses what may not go here (into itself, too deep) and says why.
        pasted = clipboard.Paste(category, m_tree.Document(), m_tree.Window().Queue(),
                                 PlacementHooks(&touched));
    }
    // Pasted notes waiting for an import joined the import list after their items.
    m_tree.RefreshImportList();
    AfterMove(touched, selected);
    // The list is reshown only when the category pasted into is the selected one.
    if (pasted && m_tree.SelectedObject() == &category) m_tree.Window().ShowCategoryList(&category);
    return pasted;
}

bool TreeMoves::DropObjects(CNoteCata& destination, CNoteItem* anchor) {
    // Taken by value, so the list stays fixed while the move runs.
    std::vector<CNoteItem*> objects = m_tree.Window().Context().Drag().objects;
    if (MoveChecks::TooDeep(objects, destination)) {
        m_tree.Document().Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
    // Parents are recorded before the move, since afterwards each moved object's Parent() is the
    // destination.
    std::vector<CNoteCata*> sources;
    for (CNoteItem* object : objects) {
        if (object && object->Parent()) sources.push_back(object->Parent());
    }
    CNoteItem* selected = m_tree.SelectedObject();
    std::vector<QTreeWidgetItem*> touched{m_tree.FindCategoryItem(&destination)};
    int moved = 0;
    {
        CNoteCataView::QuietSelection quiet(m_tree);
        moved = MoveObjects(objects, destination, anchor, PlacementHooks(&touched));
    }
    AfterMove(touched, selected);
    if (moved > 0) {
        CNoteCata* shown = AsCategory(selected);
        // The shown list is refreshed only when the selected category gained or lost objects.
        if (shown && (shown == &destination ||
                      std::find(sources.begin(), sources.end(), shown) != sources.end())) {
            m_tree.Window().ShowCategoryList(shown);
        }
    }
    return moved > 0;
}

bool TreeMoves::DropOn(QTreeWidgetItem* target, bool into) {
    const DragSet& drag = m_tree.Window().Context().Drag();
    if (!target || drag.objects.empty()) return false;
    try {
        if (m_tree.RefuseWhenProtected()) return false;
        CNoteItem* targetObject = CNoteCataView::ObjectOf(target);
        if (MoveChecks::IntoOwnSubtree(drag.objects, targetObject)) {
            m_tree.Document().Messages().ShowMessage(msg::kIntoOwnSubtree);
            return false;
        }
        // Drops on the recent or import groups, or on items with no object, are refused.
        if (!targetObject || !m_tree.InHierarchy(target)) return false;
        const int image = CNoteCataView::StoredImageOf(target);
        // The root, and a collapsed or childless category when into is set, take the drop inside;
        // an open category or a note takes it after itself under its parent.
        if (image == kImgRoot || (into && image == kImgCategory)) {
            return DropObjects(*AsCategory(targetObject), nullptr);
        }
        CNoteCata* parent = targetObject->Parent();
        if (!parent) return false;
        return DropObjects(*parent, targetObject);
    } catch (...) {
        m_tree.Document().Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
}

}  // namespace tessely
