#include "views/NoteClipboard.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "content/ImportQueue.h"
#include "content/NoteLinks.h"
#include "model/CTesselyDoc.h"
#include "views/MoveChecks.h"

namespace tessely {

namespace {

bool WithinAny(const CNoteItem* item, const std::vector<CNoteCata*>& categories) {
    return std::any_of(categories.begin(), categories.end(),
                       [item](const CNoteCata* c) { return item != c && item->IsDescendantOf(c); });
}

// A pasted copy takes over the import state of its source, but no download works for
// it: a note waiting for an import joins the target's queue, and without a queue it
// becomes a normal note rather than show a state that nothing would ever change.
void RegisterCopiedImport(CNote& note, ImportQueue* queue) {
    const CNote::ImportState state = note.GetImportState();
    if (state == CNote::kNormal) return;
    const bool waiting =
        state == CNote::kQueued || state == CNote::kFailed || state == CNote::kScheduled;
    const bool reimport = state == CNote::kImporting && note.m_storage == CNote::kStored;
    if (reimport) note.m_errorText.clear();
    if (!queue || !(waiting || reimport)) {
        note.SetImportState(CNote::kNormal);
        return;
    }
    if (reimport) {
        // The queue starts only notes no download is working for.
        note.SetImportState(CNote::kNormal);
        queue->AddToImportList(&note, true);
    } else {
        queue->AddToImportList(&note, false);
    }
}

void RegisterCopiedImports(CNoteCata& category, ImportQueue* queue) {
    for (const auto& [title, note] : category.Notes()) RegisterCopiedImport(*note, queue);
    for (const auto& [name, child] : category.Children()) RegisterCopiedImports(*child, queue);
}

}  // namespace

void NoteClipboard::Take(CTesselyDoc* source, bool cut, bool lists) {
    m_source = source;
    m_cut = cut;
    m_lists = lists;
}

void NoteClipboard::SetNote(CNote* note, bool cut) {
    Clear();
    if (!note) return;
    m_notes.push_back(note);
    Take(note->Document(), cut, false);
}

void NoteClipboard::SetCategory(CNoteCata* category, bool cut) {
    Clear();
    if (!category) return;
    m_categories.push_back(category);
    Take(category->Document(), cut, false);
}

void NoteClipboard::SetLists(std::vector<CNoteCata*> categories, std::vector<CNote*> notes,
                             bool cut) {
    Clear();
    std::erase(categories, nullptr);
    std::erase(notes, nullptr);
    if (categories.empty() && notes.empty()) return;
    CTesselyDoc* source =
        categories.empty() ? notes.front()->Document() : categories.front()->Document();
    m_categories = std::move(categories);
    m_notes = std::move(notes);
    Take(source, cut, true);
}

void NoteClipboard::Clear() {
    m_categories.clear();
    m_notes.clear();
    m_lists = false;
    m_cut = false;
    m_source = nullptr;
}

NoteClipboard::Kind NoteClipboard::ContentKind() const {
    if (m_categories.empty() && m_notes.empty()) return kEmpty;
    if (m_lists) return kLists;
    return m_notes.empty() ? kOneCategory : kOneNote;
}

bool NoteClipboard::MayPasteInto(const CNoteCata* category) const {
    if (!category) return false;
    return std::none_of(m_categories.begin(), m_categories.end(), [category](const CNoteCata* c) {
        return category == c || category->IsDescendantOf(c);
    });
}

void NoteClipboard::Forget(const CNoteItem* item) {
    if (!item) return;
    const auto* category =
        item->GetKind() == CNoteItem::kCategory ? static_cast<const CNoteCata*>(item) : nullptr;
    auto gone = [item, category](const CNoteItem* held) {
        return held == item || (category && held->IsDescendantOf(category));
    };
    std::erase_if(m_categories, gone);
    std::erase_if(m_notes, gone);
    if (ContentKind() == kEmpty) Clear();
}

void NoteClipboard::ForgetContentsOf(const CNoteCata* category) {
    if (!category) return;
    auto gone = [category](const CNoteItem* held) { return held->IsDescendantOf(category); };
    std::erase_if(m_categories, gone);
    std::erase_if(m_notes, gone);
    if (ContentKind() == kEmpty) Clear();
}

void NoteClipboard::ForgetDocument(const CTesselyDoc* doc) {
    if (doc && doc == m_source) Clear();
}

namespace {

// Links among notes copied together lead to the copies: in another notebook the old IDs name
// unrelated notes, and within one the copies belong together. Links to notes left behind stay.
void FollowCopiedLinks(const std::vector<std::pair<std::uint32_t, CNote*>>& copies) {
    std::map<std::uint32_t, std::uint32_t> newIds;
    for (const auto& [original, copy] : copies) newIds[original] = copy->m_id;
    auto newId = [&newIds](std::uint32_t id) -> std::optional<std::uint32_t> {
        auto it = newIds.find(id);
        if (it == newIds.end()) return std::nullopt;
        return it->second;
    };
    for (const auto& [original, copy] : copies) {
        std::string ext = copy->m_strExt;
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (copy->m_storage != CNote::kStored || (ext != "htm" && ext != "html")) continue;
        std::string html(copy->m_content.begin(), copy->m_content.end());
        if (RemapNoteLinks(html, newId)) copy->m_content.assign(html.begin(), html.end());
    }
}

}  // namespace

bool NoteClipboard::PasteObject(CNoteItem& object, CNoteCata& target, CTesselyDoc& targetDoc,
                                ImportQueue* queue, const TreeInsertHooks& hooks,
                                std::vector<std::pair<std::uint32_t, CNote*>>& copies) {
    if (m_cut && m_source == &targetDoc) {
        // A cut within one notebook is a move: the same objects, IDs, imports and
        // attachments, never a copy and a delete.
        CNoteCata* oldParent = object.Parent();
        if (oldParent == &target) return true;
        if (!MoveItem(object, target, hooks)) return false;
        PlaceLast(object);
        if (oldParent) RenumberPositions(*oldParent);
        return true;
    }

    if (object.GetKind() == CNoteItem::kNote) {
        std::unique_ptr<CNote> copy = static_cast<CNote&>(object).CopyTo(targetDoc);
        if (!copy) return false;
        CNote* raw = copy.get();
        if (!target.AddNote(copy, raw->Title(), true)) return false;
        copies.emplace_back(static_cast<CNote&>(object).m_id, raw);
        PlaceLast(*raw);
        try {
            if (hooks.insertNote) hooks.insertNote(*raw);
        } catch (...) {
            targetDoc.DeleteItem(raw);
            throw;
        }
        RegisterCopiedImport(*raw, queue);
    } else if (object.GetKind() == CNoteItem::kCategory) {
        std::unique_ptr<CNoteCata> copy = static_cast<CNoteCata&>(object).CopyTo(targetDoc);
        if (!copy) return false;
        CNoteCata* raw = copy.get();
        if (!target.AddChild(copy, raw->Name(), true)) return false;
        // A copy holds its original's notes in the same order.
        std::vector<std::uint32_t> originals;
        static_cast<CNoteCata&>(object).ForEachNote(
            [&originals](const CNote& note) { originals.push_back(note.m_id); });
        std::size_t next = 0;
        raw->ForEachNote([&](CNote& note) {
            if (next < originals.size()) copies.emplace_back(originals[next++], &note);
        });
        PlaceLast(*raw);
        try {
            if (hooks.insertCategory) hooks.insertCategory(*raw);
        } catch (...) {
            targetDoc.DeleteItem(raw);
            throw;
        }
        RegisterCopiedImports(*raw, queue);
    } else {
        return false;
    }

    if (m_cut && m_source) {
        // Only now that the copy is filed may the source go, through its notebook's full
        // delete path, which stops its import and takes it off the import list.
        CTesselyDoc* source = m_source;  // Forget clears it with the last held object
        Forget(&object);
        source->DeleteItem(&object);
    }
    return true;
}

bool NoteClipboard::Paste(CNoteCata& target, CTesselyDoc& targetDoc, ImportQueue* queue,
                          const TreeInsertHooks& hooks) {
    if (ContentKind() == kEmpty || target.Document() != &targetDoc) return false;
    try {
        const bool sourceChanges = m_cut && m_source && m_source != &targetDoc;
        if (targetDoc.Protection().IsWriteProtected() ||
            (sourceChanges && m_source->Protection().IsWriteProtected())) {
            targetDoc.Messages().ShowMessage(msg::kWriteProtected);
            return false;
        }
        if (!MayPasteInto(&target)) {
            targetDoc.Messages().ShowMessage(msg::kIntoOwnSubtree);
            return false;
        }
        // Every paste, from the tree or the list, keeps the notebook readable.
        const std::vector<CNoteItem*> held(m_categories.begin(), m_categories.end());
        if (MoveChecks::TooDeep(held, target)) {
            targetDoc.Messages().ShowMessage(msg::kGenericFailure);
            return false;
        }
        // A snapshot: deleting a cut source changes the held lists. Objects inside
        // another held category travel with it and are not pasted twice.
        std::vector<CNoteItem*> objects;
        for (CNoteCata* c : m_categories) {
            if (!WithinAny(c, m_categories)) objects.push_back(c);
        }
        for (CNote* n : m_notes) {
            if (!WithinAny(n, m_categories)) objects.push_back(n);
        }
        bool pasted = false;
        std::vector<std::pair<std::uint32_t, CNote*>> copies;
        for (CNoteItem* object : objects) {
            if (PasteObject(*object, target, targetDoc, queue, hooks, copies)) pasted = true;
        }
        FollowCopiedLinks(copies);
        if (m_cut) Clear();
        if (pasted) targetDoc.SetModifiedFlag(true);
        return pasted;
    } catch (...) {
        targetDoc.Messages().ShowMessage(msg::kGenericFailure);
        return false;
    }
}

}  // namespace tessely
