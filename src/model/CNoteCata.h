#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "model/CNote.h"
#include "model/CNoteItem.h"

namespace tessely {

class ArchiveReader;
class ArchiveWriter;

// A category: notes keyed by title and sub-categories keyed by name. It owns both.
class CNoteCata : public CNoteItem {
public:
    using NoteMap = std::map<std::string, std::unique_ptr<CNote>>;
    using CategoryMap = std::map<std::string, std::unique_ptr<CNoteCata>>;

    CNoteCata() : CNoteItem(kCategory) {}
    ~CNoteCata() override;

    const std::string& Name() const { return m_name; }
    void SetDetachedName(std::string name);
    const NoteMap& Notes() const { return m_notes; }
    const CategoryMap& Children() const { return m_children; }

    bool HasNote(const std::string& title) const { return m_notes.count(title) != 0; }
    bool HasChild(const std::string& name) const { return m_children.count(name) != 0; }
    CNote* FindNote(const std::string& title) const;
    CNoteCata* FindChild(const std::string& name) const;

    CNote* NewNote(const std::string& title);
    CNoteCata* NewChild(const std::string& name);
    // Takes ownership only on success; on failure note stays with the caller.
    bool AddNote(std::unique_ptr<CNote>& note, const std::string& title, bool makeUnique);
    bool AddChild(std::unique_ptr<CNoteCata>& category, const std::string& name, bool makeUnique);
    std::unique_ptr<CNote> DetachNote(const std::string& title);
    std::unique_ptr<CNoteCata> DetachChild(const std::string& name);
    std::string UniqueTitle(const std::string& title) const;
    // The position after every sub-category and note: where a new object goes.
    std::int32_t NextPosition() const;
    std::string UniqueChildName(const std::string& name) const;

    bool Rename(const std::string& newName);
    // Removes the category from its parent and destroys it with everything below.
    bool DeleteSelf();
    void DeleteContents(bool notify);
    bool EmptyCategory();
    std::unique_ptr<CNoteCata> CopyTo(CTesselyDoc& target) const;
    std::size_t CountNotes() const;
    void RecountAttachmentUse() const;
    // Calls f on every note below this category, depth first.
    template <class F>
    void ForEachNote(F&& f) const {
        for (const auto& [title, note] : m_notes) f(*note);
        for (const auto& [name, child] : m_children) child->ForEachNote(f);
    }

    // schema is the record's schema word, or kDirectRecord for the root of old files.
    void Read(ArchiveReader& ar, int schema);
    void Write(ArchiveWriter& ar) const;

private:
    friend class CNote;
    // File an object under a key. If that throws (out of memory) the object stays
    // with the caller; it is moved only once nothing can fail any more.
    void AdoptNote(std::unique_ptr<CNote>& note, const std::string& title);
    void AdoptChild(std::unique_ptr<CNoteCata>& child, const std::string& name);
    void DestroyNote(NoteMap::iterator it, bool notify);

    std::string m_name;
    NoteMap m_notes;
    CategoryMap m_children;
};

}  // namespace tessely
