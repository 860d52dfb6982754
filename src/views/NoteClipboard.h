#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "model/DocumentViews.h"
#include "views/ObjectMoves.h"

namespace tessely {

class CNote;
class CNoteCata;
class CNoteItem;
class CTesselyDoc;
class ImportQueue;

// The application's note clipboard: copied or cut notes and categories of one notebook.
// It holds plain pointers into that notebook's tree, so the notebook must tell it
// (Forget, ForgetContentsOf, ForgetDocument) before any object it may hold is destroyed.
class NoteClipboard : public DeletionListener {
public:
    enum Kind { kOneNote = 0, kOneCategory = 1, kLists = 2, kEmpty = 3 };

    void SetNote(CNote* note, bool cut);
    void SetCategory(CNoteCata* category, bool cut);
    void SetLists(std::vector<CNoteCata*> categories, std::vector<CNote*> notes, bool cut);
    void Clear();

    Kind ContentKind() const;
    bool IsCut() const { return m_cut; }
    CTesselyDoc* SourceDocument() const { return m_source; }
    const std::vector<CNoteCata*>& Categories() const { return m_categories; }
    const std::vector<CNote*>& Notes() const { return m_notes; }

    // False when category is one of the held categories or lies inside one.
    bool MayPasteInto(const CNoteCata* category) const;

    // Drops what the clipboard holds of an object about to be destroyed: the object
    // itself and, for a category, everything inside it.
    void Forget(const CNoteItem* item);
    // The same for everything inside a category that is about to be emptied.
    void ForgetContentsOf(const CNoteCata* category);
    // A notebook that closes takes the clipboard's content with it.
    void ForgetDocument(const CTesselyDoc* doc);

    // Registered with every open notebook (AddDeletionListener), the clipboard hears of
    // each deletion before it happens.
    void BeforeDelete(const CNoteItem* item) override { Forget(item); }
    void BeforeEmpty(const CNoteCata* category) override { ForgetContentsOf(category); }
    void BeforeClose(const CTesselyDoc* doc) override { ForgetDocument(doc); }

    // Pastes into target of targetDoc. A cut within one notebook moves the objects; from
    // another notebook they are copied, and each source object is deleted through its
    // notebook only once its copy is filed. Copies of notes waiting for an import join
    // queue (or become normal notes without one). Refused with 33076 when a notebook to
    // be changed is write-protected and with 33064 when target lies inside a held
    // category. A cut is pasted once; a copy may be pasted again. True when something
    // was pasted.
    bool Paste(CNoteCata& target, CTesselyDoc& targetDoc, ImportQueue* queue,
               const TreeInsertHooks& hooks = {});

private:
    void Take(CTesselyDoc* source, bool cut, bool lists);
    // copies receives each copied note with the ID of its original.
    bool PasteObject(CNoteItem& object, CNoteCata& target, CTesselyDoc& targetDoc,
                     ImportQueue* queue, const TreeInsertHooks& hooks,
                     std::vector<std::pair<std::uint32_t, CNote*>>& copies);

    std::vector<CNoteCata*> m_categories;
    std::vector<CNote*> m_notes;
    bool m_lists = false;
    bool m_cut = false;
    CTesselyDoc* m_source = nullptr;
};

}  // namespace tessely
