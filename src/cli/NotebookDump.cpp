/*
 * Turns a notebook into one JSON text by walking it with a JsonWriter: the header fields, the
 * protection, the root category with everything below it, then the attachment table. DumpCategory
 * and DumpNote call each other down the tree, and each opens and closes its own object or array,
 * so the writer's nesting stays balanced at every level. Key order inside each object is fixed by
 * the order of the Field calls. Only the attachment table is read under the document's lock.
 */
#include "cli/NotebookDump.h"

#include <mutex>

#include "cli/JsonWriter.h"
#include "model/CTesselyDoc.h"

namespace tessely {

namespace {

// The content itself is never written: "size" gives its byte count and "attachments" lists only
// the keys the note refers to.
void DumpNote(JsonWriter& json, const CNote& note) {
    json.BeginObject();
    json.Field("id", note.m_id);
    json.Field("title", note.Title());
    json.Field("ext", note.m_strExt);
    // The casts fix the JSON value's type to a signed 64-bit and a signed 32-bit number, whatever
    // the members' own types.
    json.Field("date", static_cast<std::int64_t>(note.m_date));
    json.Field("storage", note.m_storage);
    json.Field("source_type", note.m_sourceType);
    json.Field("source", note.m_source);
    json.Field("state", static_cast<std::int32_t>(note.GetImportState()));
    json.Field("position", note.m_position);
    json.Field("reserved", note.m_reserved);
    json.Field("remark", note.m_remark);
    json.Field("size", static_cast<std::uint64_t>(note.m_content.size()));
    json.Key("attachments");
    json.BeginArray();
    for (const auto& key : note.m_attachments) json.String(key);
    json.EndArray();
    json.EndObject();
}

// Maps are ordered by key bytes, which is the order the dump promises.
void DumpCategory(JsonWriter& json, const CNoteCata& category) {
    json.BeginObject();
    json.Field("name", category.Name());
    json.Field("position", category.m_position);
    json.Field("reserved", category.m_reserved);
    json.Field("remark", category.m_remark);
    json.Key("notes");
    json.BeginArray();
    // Notes come first, then sub-categories, each in map order; the recursion goes as deep as the
    // categories nest.
    for (const auto& [title, note] : category.Notes()) DumpNote(json, *note);
    json.EndArray();
    json.Key("categories");
    json.BeginArray();
    for (const auto& [name, child] : category.Children()) DumpCategory(json, *child);
    json.EndArray();
    json.EndObject();
}

}  // namespace

std::string DumpNotebookJson(const CTesselyDoc& doc) {
    JsonWriter json;
    json.BeginObject();
    json.Field("version", doc.FileVersion());
    json.Field("id_counter", doc.IdCounter());
    json.Key("texts");
    json.BeginArray();
    json.String(doc.m_text1);
    json.String(doc.m_text2);
    json.EndArray();
    const CDocProtected& protection = doc.Protection();
    json.Key("protection");
    json.BeginObject();
    json.Field("mode", protection.m_mode);
    json.Field("password_length", protection.m_passwordLength);
    // The cipher bytes go out as hex text, since a JSON string cannot carry arbitrary bytes.
    json.Field("cipher", ToHex(protection.m_cipher));
    json.EndObject();
    json.Key("root");
    DumpCategory(json, *doc.Root());
    json.Key("attachments");
    json.BeginArray();
    {
        // The guard lives only for this block, so the lock is held while the attachment table is
        // walked and released before the closing brackets.
        std::lock_guard guard(doc.Lock());
        for (const auto& [key, attachment] : doc.Attachments()) {
            json.BeginObject();
            json.Field("key", key);
            json.Field("source", attachment->m_source);
            // As with notes, only the byte count of the attachment data is written.
            json.Field("size", static_cast<std::uint64_t>(attachment->m_data.size()));
            json.EndObject();
        }
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}

}  // namespace tessely
