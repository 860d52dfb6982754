/*
 * Serializes a notebook in one of three tagged archive layouts for tests, walking the category
 * tree depth first. Each category writes its name and any optional fields, then its notes and
 * child categories. Each of those is preceded by its map key and a class tag from TagWriter, so a
 * class name appears only the first time. The schema number gates which note and category fields
 * exist.
 */
#include "support/LegacyWriter.h"

#include <mutex>

namespace tessely::test {

namespace {

void WriteNote(TagWriter& t, const CNote& note, int schema) {
    auto& w = t.w;
    w.WriteString(note.m_strExt);
    w.WriteString(note.Title());
    w.WriteDword(note.m_date);
    w.WriteLong(note.m_storage);
    w.WriteLong(note.m_sourceType);
    w.WriteString(note.m_source);
    int state = note.GetImportState();
    // Only import states 1, 3 and 6 are stored; any other state is written as 0.
    w.WriteLong(state == 1 || state == 3 || state == 6 ? state : 0);
    // The id appears from schema 2; position, reserved and remark appear only from schema 3.
    if (schema >= 2) w.WriteDword(note.m_id);
    if (schema >= 3) {
        w.WriteLong(note.m_position);
        w.WriteLong(note.m_reserved);
        w.WriteString(note.m_remark);
    }
    w.WriteByteArray(note.m_content);
    w.WriteStringArray(note.m_attachments);
}

void WriteCategory(TagWriter& t, const CNoteCata& category, int schema, bool direct) {
    auto& w = t.w;
    w.WriteString(category.Name());
    if (!direct && schema >= 3) {
        w.WriteLong(category.m_position);
        w.WriteLong(category.m_reserved);
        w.WriteString(category.m_remark);
    }
    w.WriteCount(static_cast<std::uint32_t>(category.Notes().size()));
    for (const auto& [title, note] : category.Notes()) {
        w.WriteString(title);
        t.NewObject("CNote", static_cast<std::uint16_t>(schema));
        WriteNote(t, *note, schema);
    }
    w.WriteCount(static_cast<std::uint32_t>(category.Children().size()));
    for (const auto& [name, child] : category.Children()) {
        w.WriteString(name);
        t.NewObject("CNoteCata", static_cast<std::uint16_t>(schema));
        WriteCategory(t, *child, schema, false);
    }
}

}  // namespace

// Writes the version 3 header with a counter given by the caller, who then writes the root
// category.
void WriteCurrentHeader(TagWriter& t, std::uint32_t idCounter) {
    t.w.WriteString("TSLFILEVERSION:03");
    t.w.WriteDword(idCounter);
    t.NewObject("CTslDocInfo", 3);
}

void WriteEmptyTail(TagWriter& t) {
    t.NewObject("CDocProtected", 3);
    t.w.WriteString("");
    t.w.WriteLong(0);
    t.w.WriteLong(0);
    t.NewObject("CMapStringToOb", 0);
    t.w.WriteCount(0);
    t.w.WriteString("");
    t.w.WriteString("");
}

std::string WriteNotebookVersion(const CTesselyDoc& doc, int version) {
    TagWriter t;
    auto& w = t.w;
    // Versions 1 and 2 write the root category, the protection record and the attachment map bare,
    // with no class tags, and they omit the protection mode; only versions 2 and 3 get a header.
    bool direct = version < 3;
    if (version >= 2) {
        w.WriteString("TSLFILEVERSION:0" + std::to_string(version));
        w.WriteDword(doc.IdCounter());
        t.NewObject("CTslDocInfo", 3);
    }
    if (!direct) t.NewObject("CNoteCata", 3);
    WriteCategory(t, *doc.Root(), version, direct);
    const CDocProtected& p = doc.Protection();
    if (!direct) t.NewObject("CDocProtected", 3);
    w.WriteString(p.m_cipher);
    w.WriteLong(p.m_passwordLength);
    if (!direct) w.WriteLong(p.m_mode);
    if (!direct) t.NewObject("CMapStringToOb", 0);
    // The attachment map is read under the document's lock, which is held until the function
    // returns.
    std::lock_guard guard(doc.Lock());
    w.WriteCount(static_cast<std::uint32_t>(doc.Attachments().size()));
    for (const auto& [key, a] : doc.Attachments()) {
        w.WriteString(key);
        t.NewObject("CNoteAttatch", static_cast<std::uint16_t>(version));
        w.WriteString(a->Key());
        w.WriteString(a->m_source);
        w.WriteByteArray(a->m_data);
    }
    w.WriteString(doc.m_text1);
    w.WriteString(doc.m_text2);
    // The bytes accumulated in the sink are the whole file image.
    return t.sink.TakeBytes();
}

}  // namespace tessely::test
