#pragma once
#include <cstdint>
#include <string>

namespace tessely {

class CTesselyDoc;
class CNoteCata;

// Common base of categories, notes and attachments.
class CNoteItem {
public:
    enum Kind : std::int32_t { kNote = 0, kCategory = 1, kAttachment = 2 };

    virtual ~CNoteItem() = default;
    CNoteItem(const CNoteItem&) = delete;
    CNoteItem& operator=(const CNoteItem&) = delete;

    Kind GetKind() const { return m_kind; }
    CTesselyDoc* Document() const { return m_pDoc; }
    void SetDocument(CTesselyDoc* doc) { m_pDoc = doc; }
    // The category holding this note or category; null for the root, detached objects
    // and attachments. Kept by the category operations.
    CNoteCata* Parent() const { return m_pParent; }
    // Whether this lies somewhere below category (not category itself).
    bool IsDescendantOf(const CNoteCata* category) const;

    std::int32_t m_position = 0;
    std::string m_remark;
    std::int32_t m_reserved = 0;

protected:
    explicit CNoteItem(Kind kind) : m_kind(kind) {}
    // Shows a message through the document, when there is one.
    void Tell(int stringId) const;

private:
    friend class CNoteCata;
    Kind m_kind;
    CTesselyDoc* m_pDoc = nullptr;
    CNoteCata* m_pParent = nullptr;
};

}  // namespace tessely
