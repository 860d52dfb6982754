/*
 * Maintains a tree of categories, each owning its notes by title and its sub-categories by name.
 * Filing goes through AdoptNote or AdoptChild, which also set the object's own title or name and
 * its parent link. Removal goes through DetachNote, DetachChild or DestroyNote, which clear that
 * link or end the object. Rename, DeleteSelf and the detached setters rely on the map key, the
 * stored name and the parent pointer staying in step. Read and Write store the name and fields,
 * then the note map, then the sub-categories recursively, in the same order.
 */
#include "model/CNoteCata.h"

#include <algorithm>

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"
#include "model/CTesselyDoc.h"

namespace tessely {

namespace {
// Smallest number of bytes a map entry can take in a file, used to refuse counts
// that cannot fit before anything is allocated: key, tag and the smallest record.
constexpr std::uint32_t kMinNoteEntry = 1 + 2 + 23;
constexpr std::uint32_t kMinCategoryEntry = 1 + 2 + 5;

// Returns name when it is free, else the first free name-N counting from 1. Example: with Draft
// and Draft-1 taken, the result is Draft-2.
template <class Map>
std::string UniqueKey(const Map& map, const std::string& name) {
    if (!map.count(name)) return name;
    for (unsigned long i = 1;; ++i) {
        std::string candidate = name + "-" + std::to_string(i);
        if (!map.count(candidate)) return candidate;
    }
}
}  // namespace

CNoteCata::~CNoteCata() = default;

void CNoteCata::SetDetachedName(std::string name) {
    // A filed category is left alone, because the parent's map key must match m_name.
    if (!Parent()) m_name = std::move(name);
}

CNote* CNoteCata::FindNote(const std::string& title) const {
    auto it = m_notes.find(title);
    return it == m_notes.end() ? nullptr : it->second.get();
}

CNoteCata* CNoteCata::FindChild(const std::string& name) const {
    auto it = m_children.find(name);
    return it == m_children.end() ? nullptr : it->second.get();
}

void CNoteCata::AdoptNote(std::unique_ptr<CNote>& note, const std::string& title) {
    std::string key = title;
    // The key copy and the operator[] insertion may throw, and both happen before the note is
    // touched. An existing entry under this title is replaced, and its note is destroyed; this is
    // how Read handles duplicate keys, while the other callers check HasNote first.
    std::unique_ptr<CNote>& slot = m_notes[title];
    note->m_title = std::move(key);
    note->m_pParent = this;
    slot = std::move(note);
}

void CNoteCata::AdoptChild(std::unique_ptr<CNoteCata>& child, const std::string& name) {
    std::string key = name;
    std::unique_ptr<CNoteCata>& slot = m_children[name];
    child->m_name = std::move(key);
    child->m_pParent = this;
    slot = std::move(child);
}

// Example: sub-categories at positions 0 and 4 and a note at 2 give 5. An empty category gives 0.
std::int32_t CNoteCata::NextPosition() const {
    std::int32_t next = 0;
    for (const auto& [name, child] : m_children) next = std::max(next, child->m_position + 1);
    for (const auto& [title, note] : m_notes) next = std::max(next, note->m_position + 1);
    return next;
}

CNote* CNoteCata::NewNote(const std::string& title) {
    if (HasNote(title)) {
        Tell(msg::kNameTaken);
        return nullptr;
    }
    auto note = std::make_unique<CNote>();
    note->SetDocument(Document());
    note->m_storage = CNote::kStored;
    note->m_sourceType = 3;
    note->m_position = NextPosition();
    // Without a document the ID stays 0. The returned pointer does not own the note; it stays
    // valid only while the category holds it.
    if (Document()) note->m_id = Document()->NewNoteId();
    CNote* raw = note.get();
    AdoptNote(note, title);
    return raw;
}

CNoteCata* CNoteCata::NewChild(const std::string& name) {
    if (HasChild(name)) {
        Tell(msg::kNameTaken);
        return nullptr;
    }
    auto child = std::make_unique<CNoteCata>();
    child->SetDocument(Document());
    child->m_position = NextPosition();
    CNoteCata* raw = child.get();
    AdoptChild(child, name);
    return raw;
}

bool CNoteCata::AddNote(std::unique_ptr<CNote>& note, const std::string& title, bool makeUnique) {
    if (!note) return false;
    // With makeUnique the title is already free, so the HasNote check can fail only when
    // makeUnique is off.
    std::string key = makeUnique ? UniqueTitle(title) : title;
    if (HasNote(key)) {
        Tell(msg::kNameTaken);
        return false;
    }
    AdoptNote(note, key);
    return true;
}

bool CNoteCata::AddChild(std::unique_ptr<CNoteCata>& category, const std::string& name,
                         bool makeUnique) {
    // Refuses this category itself and any category it lies below, since filing an ancestor under
    // its own descendant would turn the tree into a cycle.
    if (!category || category.get() == this || IsDescendantOf(category.get())) return false;
    std::string key = makeUnique ? UniqueChildName(name) : name;
    if (HasChild(key)) {
        Tell(msg::kNameTaken);
        return false;
    }
    AdoptChild(category, key);
    return true;
}

std::unique_ptr<CNote> CNoteCata::DetachNote(const std::string& title) {
    auto it = m_notes.find(title);
    if (it == m_notes.end()) return nullptr;
    auto note = std::move(it->second);
    m_notes.erase(it);
    // The parent link is cleared, so the caller owns a detached object whose title
    // SetDetachedTitle can change.
    note->m_pParent = nullptr;
    return note;
}

std::unique_ptr<CNoteCata> CNoteCata::DetachChild(const std::string& name) {
    auto it = m_children.find(name);
    if (it == m_children.end()) return nullptr;
    auto child = std::move(it->second);
    m_children.erase(it);
    child->m_pParent = nullptr;
    return child;
}

std::string CNoteCata::UniqueTitle(const std::string& title) const {
    return UniqueKey(m_notes, title);
}

std::string CNoteCata::UniqueChildName(const std::string& name) const {
    return UniqueKey(m_children, name);
}

bool CNoteCata::Rename(const std::string& newName) {
    CNoteCata* parent = Parent();
    if (!parent) return false;
    if (newName == m_name) return true;
    if (parent->HasChild(newName)) {
        Tell(msg::kNameTaken);
        return false;
    }
    std::string oldName = m_name;
    // This uses the same detach-and-refile scheme as CNote::Rename: while the category is out of
    // the map, it is held only by self.
    auto self = parent->DetachChild(oldName);
    if (!self) return false;
    try {
        parent->AdoptChild(self, newName);
    } catch (...) {
        parent->AdoptChild(self, oldName);  // never lose the category to a failed rename
        throw;
    }
    return true;
}

bool CNoteCata::DeleteSelf() {
    CNoteCata* parent = Parent();
    if (!parent) return false;
    auto it = parent->m_children.find(m_name);
    if (it == parent->m_children.end() || it->second.get() != this) return false;
    if (Document()) Document()->BeforeDelete(this);
    // Ownership moves to the local self before the entry is erased. The category therefore
    // survives while its contents are deleted, and it is destroyed when self goes out of scope at
    // the return.
    auto self = std::move(it->second);
    parent->m_children.erase(it);
    self->m_pParent = nullptr;
    self->DeleteContents(true);
    return true;
}

void CNoteCata::DestroyNote(NoteMap::iterator it, bool notify) {
    CNote* note = it->second.get();
    // A running import is stopped and its thread waited for before the note can be destroyed. The
    // document is then told while the note still exists.
    if (note->GetImportState() == CNote::kImporting || note->m_importTask) note->StopImport();
    if (notify && Document()) Document()->OnNoteDeleted(note);
    m_notes.erase(it);
}

void CNoteCata::DeleteContents(bool notify) {
    // Sub-categories are emptied first, each one notifying for its own notes, and then dropped.
    // Notes are destroyed from the front one at a time, because each erase invalidates the
    // iterator.
    for (auto& [name, child] : m_children) child->DeleteContents(notify);
    m_children.clear();
    while (!m_notes.empty()) DestroyNote(m_notes.begin(), notify);
}

bool CNoteCata::EmptyCategory() {
    // Unlike DeleteSelf, the category itself stays in its parent, now empty; the result is always
    // true.
    if (Document()) Document()->BeforeEmpty(this);
    DeleteContents(true);
    return true;
}

std::unique_ptr<CNoteCata> CNoteCata::CopyTo(CTesselyDoc& target) const {
    // The copy starts detached and keeps the source names. Those names are already unique within
    // each map, so the adds below use them unchanged. Each note copy gets a new ID in the target.
    auto copy = std::make_unique<CNoteCata>();
    copy->m_name = m_name;
    copy->SetDocument(&target);
    for (const auto& [name, child] : m_children) {
        auto childCopy = child->CopyTo(target);
        copy->AddChild(childCopy, name, false);
    }
    for (const auto& [title, note] : m_notes) {
        auto noteCopy = note->CopyTo(target);
        copy->AddNote(noteCopy, title, false);
    }
    return copy;
}

std::size_t CNoteCata::CountNotes() const {
    std::size_t count = m_notes.size();
    for (const auto& [name, child] : m_children) count += child->CountNotes();
    return count;
}

void CNoteCata::RecountAttachmentUse() const {
    // Counts are only added to here, so any earlier counts add up with the new ones.
    ForEachNote([](const CNote& note) { note.CountAttachmentUse(); });
}

void CNoteCata::Read(ArchiveReader& ar, int schema) {
    SetDocument(ar.Document());
    m_name = ar.ReadString();
    if (schema >= 3) {
        m_position = ar.ReadLong();
        m_reserved = ar.ReadLong();
        m_remark = ar.ReadString();
    } else {
        // Records older than schema 3 hold no position, reserved or remark, so these fields are
        // reset instead of keeping earlier values.
        m_position = 0;
        m_reserved = 0;
        m_remark.clear();
    }
    // Objects are filed under the key read from the map; a later entry with the same
    // key replaces an earlier one.
    for (std::uint32_t n = ar.ReadCount(kMinNoteEntry); n > 0; --n) {
        std::string title = ar.ReadString();
        // The object tag sits between the key and the record, and Write emits it in the same
        // place.
        int noteSchema = ar.ReadNewObject(ArchiveClass::Note);
        // The record holds the date: no need to work out today's for every note read.
        auto note = std::make_unique<CNote>(0u);
        // If reading throws, the partly read note or child is destroyed with its local owner, and
        // this category keeps whatever was filed before.
        note->Read(ar, noteSchema);
        AdoptNote(note, title);
    }
    for (std::uint32_t n = ar.ReadCount(kMinCategoryEntry); n > 0; --n) {
        std::string name = ar.ReadString();
        int childSchema = ar.ReadNewObject(ArchiveClass::NoteCata);
        auto child = std::make_unique<CNoteCata>();
        ar.EnterNesting();
        child->Read(ar, childSchema);
        ar.LeaveNesting();
        AdoptChild(child, name);
    }
}

// Notes are written before sub-categories, and each key before its tag and record, mirroring Read.
// The counts are the map sizes cast to 32 bits.
void CNoteCata::Write(ArchiveWriter& ar) const {
    ar.WriteString(m_name);
    ar.WriteLong(m_position);
    ar.WriteLong(m_reserved);
    ar.WriteString(m_remark);
    ar.WriteCount(static_cast<std::uint32_t>(m_notes.size()));
    for (const auto& [title, note] : m_notes) {
        ar.WriteString(title);
        ar.WriteNewObject(ArchiveClass::Note);
        note->Write(ar);
    }
    ar.WriteCount(static_cast<std::uint32_t>(m_children.size()));
    for (const auto& [name, child] : m_children) {
        ar.WriteString(name);
        ar.WriteNewObject(ArchiveClass::NoteCata);
        child->Write(ar);
    }
}

}  // namespace tessely
