// make_seeds DIR: writes the fuzzers' starting corpora, one folder each under DIR.
// archive/: one small notebook per shape the reader knows: current files through the
// model's own writer, and old-format files and rarely written encodings (UTF-16 strings,
// long-form lengths and tags) by hand.
// options/: options files, current, older (no marker), foreign, cut short and hand-edited.
// language/: small language-text files with every kind of line, good and bad.
// instance/: one line of each message kind through the encoder, and hand-written lines.
// page/: small pages with every kind of reference the page scanner rewrites.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/ArchiveWriter.h"
#include "model/ByteIO.h"
#include "model/CAppOption.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"
#include "platform/InstanceMessage.h"

using namespace tessely;

namespace {

// Fixed dates keep the seeds the same from one day to the next.
constexpr std::uint32_t kDate = 1700006400;

// Copies the view's bytes into a vector. A view made from a bare literal ends at its first NUL, so
// callers here pass only text without NULs.
std::vector<char> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Every note body built by AddNote goes through this wrapper, so each stored note is a whole page
// that declares UTF-8.
std::string Html(const std::string& body) {
    return "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
}

// Creates the note through the category's own NewNote, then fills in extension, fixed date and
// page bytes. It returns the note so callers can set more fields on it.
CNote* AddNote(CNoteCata& category, const std::string& title, const std::string& body) {
    CNote* note = category.NewNote(title);
    note->m_strExt = "htm";
    note->m_date = kDate;
    note->m_content = Bytes(Html(body));
    return note;
}

// Serializes the whole document into memory. The same call makes both the seed bytes and the bytes
// Check compares after a round trip.
std::string WriteDoc(CTesselyDoc& doc) {
    MemorySink sink;
    doc.Write(sink);
    return sink.TakeBytes();
}

// --- Notebooks made through the model ------------------------------------------------

std::string EmptyNotebook() {
    // A document written without any change, with only what a new CTesselyDoc holds.
    CTesselyDoc doc;
    return WriteDoc(doc);
}

std::string NestedCategories() {
    CTesselyDoc doc;
    CNoteCata& root = *doc.Root();
    AddNote(root, "At the root", "<p>top</p>");
    // The paths share leading parts such as Work/Projects and Home, so some levels are reached
    // again by a later path, not only created.
    for (const char* path : {"Work/Projects/Tessely/Design", "Work/Projects/Other", "Home/Recipes",
                             "Home/Travel/2023", "Archive"}) {
        CNoteCata* category = FindOrCreateCategory(root, path);
        AddNote(*category, std::string("Note in ") + path, "<p>text</p>");
    }
    // A title in a legacy 8-bit code page: kept byte for byte, not valid UTF-8.
    AddNote(*FindCategory(root, "Home/Recipes"), "\xC4pfel", "<p>Latin-1</p>");
    // A note stored as a link: it gets a source type and an address but no content.
    CNote* link = FindCategory(root, "Archive")->NewNote("A link");
    link->m_storage = CNote::kLink;
    link->m_sourceType = 1;
    link->m_source = "https://example.com/page.html";
    link->m_date = kDate;
    return WriteDoc(doc);
}

std::string WithAttachments() {
    CTesselyDoc doc;
    CNoteCata* category = FindOrCreateCategory(*doc.Root(), "Pictures");
    // The eight-byte PNG signature, then 200 filler bytes.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.append(200, '\x42');
    std::string key1 = doc.MakeAttachmentKey("photo.png");
    auto data1 = Bytes(png);
    doc.NewAttachment(key1, "http://example.com/photo.png", &data1);
    // A Windows path as the name, so key making meets backslashes and a drive letter.
    std::string key2 = doc.MakeAttachmentKey("C:\\pages\\style.css");
    auto data2 = Bytes("body { color: black; }");
    doc.NewAttachment(key2, "file:///C:/pages/style.css", &data2);
    // Not used by any note: a purge removes it.
    std::string key3 = doc.MakeAttachmentKey("unused.gif");
    auto data3 = Bytes("GIF89a");
    doc.NewAttachment(key3, "http://example.com/unused.gif", &data3);

    CNote* a = AddNote(*category, "Photo", "<img src=\"" + key1 + "\">");
    // The note lists key2 as well, though its body refers only to key1.
    a->m_attachments = {key1, key2};
    CNote* b = AddNote(*category, "Styled", "<link rel=stylesheet href=\"" + key2 + "\">");
    // The second name has no attachment behind it, so the file lists a key with no record.
    b->m_attachments = {key2, "tslmissing.png"};
    return WriteDoc(doc);
}

std::string WithRemarks() {
    CTesselyDoc doc;
    CNoteCata* category = FindOrCreateCategory(*doc.Root(), "Work");
    category->m_remark = "Everything for work";
    category->m_position = 3;
    category->m_reserved = 7;
    CNote* note = AddNote(*category, "Meeting", "<p>minutes</p>");
    // Quotes, a CR LF pair and a tab inside one string.
    note->m_remark = "Remember the \"action items\"\r\nand\tthe rest";
    note->m_position = -1;
    // -1 and the largest 32-bit value, as edge values for the two fields above.
    note->m_reserved = 0x7FFFFFFF;
    doc.m_text1 = "first text";
    doc.m_text2 = "second text";
    // Makes the document's protection record carry a password instead of staying empty.
    doc.Protection().SetPassword("secret", CDocProtected::kOpenProtected);
    return WriteDoc(doc);
}

std::string LongStrings() {
    CTesselyDoc doc;
    // 300 bytes need the three-byte length prefix.
    std::string title(300, 't');
    // A 300-byte title and a 5000-byte body in one note.
    CNote* note = AddNote(*doc.Root(), title, std::string(5000, 'x'));
    note->m_remark = std::string(300, 'r');
    note->m_source = "http://example.com/" + std::string(1000, 's');
    // 300 attachment names: "tsl0.png" up to "tsl299.png".
    for (int i = 0; i < 300; ++i) note->m_attachments.push_back("tsl" + std::to_string(i) + ".png");
    // A 400-byte category name, so the category's name also needs the three-byte length prefix.
    FindOrCreateCategory(*doc.Root(), std::string(400, 'c'));
    return WriteDoc(doc);
}

std::string ImportStates() {
    CTesselyDoc doc;
    CNoteCata& root = *doc.Root();
    const std::pair<const char*, CNote::ImportState> states[] = {
        {"Scheduled", CNote::kScheduled},
        {"Queued", CNote::kQueued},
        {"Failed", CNote::kFailed},
        {"Importing", CNote::kImporting},
    };
    // One note per listed import state. Each has a source address and source type 2, and AddNote
    // with an empty body still stores the page wrapper.
    for (const auto& [title, state] : states) {
        CNote* note = AddNote(root, title, "");
        note->m_source = "http://example.com/" + std::string(title);
        note->m_sourceType = 2;
        note->SetImportState(state);
    }
    return WriteDoc(doc);
}

// Longer than the reader's 64 KiB buffer, with a block too large to go through it.
std::string BiggerThanBuffer() {
    CTesselyDoc doc;
    CNoteCata* category = FindOrCreateCategory(*doc.Root(), "Big");
    // 135000 bytes is just over twice 65536, so this one body alone overruns the buffer.
    AddNote(*category, "Large", std::string(135000, 'L'));
    for (int i = 0; i < 40; ++i) {
        AddNote(*doc.Root(), "Small " + std::to_string(i),
                std::string(700, static_cast<char>('a' + i % 26)));
    }
    return WriteDoc(doc);
}

// A string long enough for the four-byte length form.
std::string LongRemark() {
    CTesselyDoc doc;
    // 0x10000 is 65536 bytes, one more than the 0xFFFF that the word-length form can hold.
    AddNote(*doc.Root(), "Remarked", "<p>see the remark</p>")->m_remark = std::string(0x10000, 'r');
    return WriteDoc(doc);
}

// Categories nested as deep as the reader allows: one level more is refused.
std::string DeepestNesting() {
    CTesselyDoc doc;
    std::string path;
    // Builds a path of 1000 "/d" segments. FindOrCreateCategory then turns it into the chain of
    // categories.
    for (int i = 0; i < 1000; ++i) path += "/d";
    AddNote(*FindOrCreateCategory(*doc.Root(), path), "Bottom", "<p>deep</p>");
    return WriteDoc(doc);
}

// --- Hand-built files ----------------------------------------------------------------

// Writes object tags itself so that it can choose the schema word of each class and the
// long form of a reference, which the model's writer never uses.
class HandWriter {
public:
    // The words written through ar and the raw bytes written to m_sink both go to the same sink.
    explicit HandWriter(ByteSink& sink) : ar(sink), m_sink(sink) {}

    // The first tag of a class writes 0xFFFF, the schema word, the name's length and the name. A
    // later tag of that class writes only a reference to the number the class got. Fresh writer:
    // Tag("A") gives A number 1 and leaves m_next at 3. Tag("B") gives B 3 and leaves m_next at 5.
    // Tag("A") again writes the word 0x8001.
    void Tag(const std::string& cls, int schema, bool longReference = false) {
        auto it = m_classes.find(cls);
        if (it == m_classes.end()) {
            ar.WriteWord(0xFFFF);
            ar.WriteWord(static_cast<std::uint16_t>(schema));
            ar.WriteWord(static_cast<std::uint16_t>(cls.size()));
            m_sink.Write(cls.data(), cls.size());
            // The class takes number m_next, and the object that follows takes the next one, so a
            // new class uses up two numbers.
            m_classes[cls] = m_next++;
        } else if (longReference || it->second >= 0x7FFF) {
            ar.WriteWord(0x7FFF);
            ar.WriteDword(0x80000000u | it->second);
        } else {
            ar.WriteWord(static_cast<std::uint16_t>(0x8000u | it->second));
        }
        // Every tag counts one object, including one written only as a reference.
        ++m_next;
    }

    // Writes the 0xFF byte and the 0xFFFE word that mark a UTF-16 string, then the length in
    // units. Below 0xFF the length is one byte; below 0xFFFF it is 0xFF plus a word; otherwise it
    // is 0xFF, 0xFFFF and a dword. 300 units give FF 2C 01. Each unit is then written as a word,
    // so a character outside the BMP takes two, and a lone surrogate is written unchanged.
    void Utf16String(const std::u16string& s) {
        ar.WriteByte(0xFF);
        ar.WriteWord(0xFFFE);
        auto n = static_cast<std::uint32_t>(s.size());
        if (n < 0xFF) {
            ar.WriteByte(static_cast<std::uint8_t>(n));
        } else if (n < 0xFFFF) {
            ar.WriteByte(0xFF);
            ar.WriteWord(static_cast<std::uint16_t>(n));
        } else {
            ar.WriteByte(0xFF);
            ar.WriteWord(0xFFFF);
            ar.WriteDword(n);
        }
        for (char16_t unit : s) ar.WriteWord(static_cast<std::uint16_t>(unit));
    }

    // The four-byte length form for a short string: legal, though never written.
    void LongFormString(std::string_view s) {
        ar.WriteByte(0xFF);
        ar.WriteWord(0xFFFF);
        ar.WriteDword(static_cast<std::uint32_t>(s.size()));
        m_sink.Write(s.data(), s.size());
    }

    // A count written as 0xFFFF and then a dword, used here for counts as small as 1.
    void LongFormCount(std::uint32_t n) {
        ar.WriteWord(0xFFFF);
        ar.WriteDword(n);
    }

    // Public so that callers write plain fields through w.ar and use the methods above only for
    // the unusual forms.
    ArchiveWriter ar;

private:
    ByteSink& m_sink;
    // Class name to the number it got at its first tag; later tags of that class look it up here.
    std::map<std::string, std::uint32_t> m_classes;
    std::uint32_t m_next = 1;
};

// The fields of one hand-written note record. id is written only from schema 2 on.
struct NoteFields {
    std::string title;
    std::string content;
    std::int32_t state = CNote::kNormal;
    std::uint32_t id = 0;
    std::vector<std::string> attachments;
};

// A category tree as WriteOldCategory writes it: name, notes, then children.
struct CategoryFields {
    std::string name;
    std::vector<NoteFields> notes;
    std::vector<CategoryFields> children;
};

// Writes the fields in the reader's order. Schema 1 stops after the state, schema 2 adds the id,
// and schema 3 adds two longs and a string. The content and the attachment list close every
// schema.
void WriteNoteRecord(HandWriter& w, const NoteFields& note, int schema) {
    w.ar.WriteString("htm");
    w.ar.WriteString(note.title);
    w.ar.WriteDword(kDate);
    w.ar.WriteLong(CNote::kStored);
    w.ar.WriteLong(3);
    w.ar.WriteString("");
    w.ar.WriteLong(note.state);
    if (schema >= 2) w.ar.WriteDword(note.id);
    if (schema >= 3) {
        w.ar.WriteLong(0);
        w.ar.WriteLong(0);
        w.ar.WriteString("");
    }
    w.ar.WriteByteArray(Bytes(note.content));
    w.ar.WriteStringArray(note.attachments);
}

// The category record of files before version 3: name, note map, sub-category map.
void WriteOldCategory(HandWriter& w, const CategoryFields& category, int schema) {
    w.ar.WriteString(category.name);
    w.ar.WriteCount(static_cast<std::uint32_t>(category.notes.size()));
    for (const auto& note : category.notes) {
        w.ar.WriteString(note.title);
        w.Tag("CNote", schema);
        WriteNoteRecord(w, note, schema);
    }
    w.ar.WriteCount(static_cast<std::uint32_t>(category.children.size()));
    for (const auto& child : category.children) {
        w.ar.WriteString(child.name);
        w.Tag("CNoteCata", schema);
        WriteOldCategory(w, child, schema);
    }
}

// Version 1 has no header; version 2 adds the header, the ID counter and the document
// record. Both keep the root, protection and attachment map as direct records.
std::string OldNotebook(int version) {
    MemorySink sink;
    HandWriter w(sink);
    if (version >= 2) {
        // Version 2 gives "TSLFILEVERSION:02".
        w.ar.WriteString("TSLFILEVERSION:0" + std::to_string(version));
        // 9 lies above every note id written below, which runs from 3 to 6.
        w.ar.WriteDword(9);
        w.Tag("CTslDocInfo", version);
    }
    CategoryFields root;
    // "First" names tslpic.jpg, which the attachment map below holds; "Second" is queued and has
    // no attachments.
    root.notes = {{"First", Html("<p>one</p>"), CNote::kNormal, 3, {"tslpic.jpg"}},
                  {"Second", Html("<p>two</p>"), CNote::kQueued, 4, {}}};
    CategoryFields child{
        "Old category", {{"Inside", Html("<p>three</p>"), CNote::kNormal, 5, {}}}, {}};
    // The deepest note holds plain text rather than a page, and its state is kFailed.
    child.children.push_back({"Deeper", {{"Deepest", "plain text", CNote::kFailed, 6, {}}}, {}});
    root.children.push_back(child);
    // A category with neither notes nor children.
    root.children.push_back({"Empty", {}, {}});
    WriteOldCategory(w, root, version);

    // The password is set through CDocProtected. Only its cipher string and length are written, as
    // plain fields without a tag.
    CDocProtected protection;
    protection.SetPassword("old", CDocProtected::kWriteProtected);
    w.ar.WriteString(protection.m_cipher);
    w.ar.WriteLong(protection.m_passwordLength);

    // tslpic.jpg is named by the note "First", and tslunused.css by no note.
    const std::pair<const char*, const char*> attachments[] = {
        {"tslpic.jpg", "http://example.com/pic.jpg"}, {"tslunused.css", "file:///c:/x.css"}};
    w.ar.WriteCount(2);
    for (const auto& [key, source] : attachments) {
        w.ar.WriteString(key);
        // Each map entry is its key, a tag, and then the record: key again, source and content
        // bytes.
        w.Tag("CNoteAttatch", version);
        w.ar.WriteString(key);
        w.ar.WriteString(source);
        w.ar.WriteByteArray(Bytes("\xFF\xD8\xFF\xE0 data"));
    }
    // The two closing document strings, the second empty.
    w.ar.WriteString("old text");
    w.ar.WriteString("");
    return sink.TakeBytes();
}

// A current file with UTF-16 strings, long-form lengths, counts and tags.
std::string Utf16AndLongForms() {
    MemorySink sink;
    HandWriter w(sink);
    // Version 3. The counter 5 lies above the note ids 2 and 3 written below.
    w.ar.WriteString("TSLFILEVERSION:03");
    w.ar.WriteDword(5);
    w.Tag("CTslDocInfo", 3);
    // Unlike the old files, the root category is a tagged object here.
    w.Tag("CNoteCata", 3);
    w.ar.WriteString("");
    w.ar.WriteLong(0);
    w.ar.WriteLong(0);
    w.Utf16String(u"Wurzel \u00E4\u00F6\u00FC");
    // The root's note count, in long form.
    w.LongFormCount(2);

    // Six BMP characters and one surrogate pair: eight units.
    const std::u16string title = u"Gr\u00FC\u00DFe \U0001F600";
    // The title goes in twice: as the map key and inside the record.
    w.Utf16String(title);
    w.Tag("CNote", 3);
    w.ar.WriteString("htm");
    w.Utf16String(title);
    w.ar.WriteDword(kDate);
    w.ar.WriteLong(CNote::kStored);
    w.ar.WriteLong(3);
    // The string slot after the two longs, in the four-byte length form.
    w.LongFormString("http://example.com/");
    w.ar.WriteLong(CNote::kNormal);
    w.ar.WriteDword(2);
    w.ar.WriteLong(0);
    w.ar.WriteLong(0);
    // 300 units need the three-byte length prefix.
    w.Utf16String(std::u16string(300, u'\u20AC'));
    // The page holds a euro sign in UTF-8, beside the UTF-16 strings.
    w.ar.WriteByteArray(Bytes(Html("<p>\xE2\x82\xAC</p>")));
    w.ar.WriteCount(0);

    // A high surrogate with no low one after it, between plain text.
    std::u16string broken = u"lone ";
    broken.push_back(static_cast<char16_t>(0xD800));
    broken += u" surrogate";
    w.ar.WriteString("plain");
    // By now CTslDocInfo has number 1, CNoteCata 3 and CNote 5. This tag therefore writes 0x7FFF
    // and then 0x80000005.
    w.Tag("CNote", 3, /*longReference=*/true);
    w.ar.WriteString("txt");
    w.ar.WriteString("plain");
    w.ar.WriteDword(kDate);
    w.ar.WriteLong(CNote::kStored);
    w.ar.WriteLong(3);
    w.ar.WriteString("");
    w.ar.WriteLong(CNote::kScheduled);
    w.ar.WriteDword(3);
    w.ar.WriteLong(1);
    w.ar.WriteLong(0);
    w.Utf16String(broken);
    // The content's length in long form, with its five bytes written raw after it.
    w.LongFormCount(5);
    sink.Write("hello", 5);
    // One attachment name in UTF-16, the same key the attachment map below holds.
    w.LongFormCount(1);
    w.Utf16String(u"tsl\u00E9.png");

    // No child categories, which ends the root.
    w.ar.WriteCount(0);
    // Protection as a tagged record with an empty cipher and zeros.
    w.Tag("CDocProtected", 3);
    w.ar.WriteString("");
    w.ar.WriteLong(0);
    w.ar.WriteLong(0);
    // The attachment map, tagged with schema 0 and holding one entry.
    w.Tag("CMapStringToOb", 0);
    w.ar.WriteCount(1);
    w.Utf16String(u"tsl\u00E9.png");
    w.Tag("CNoteAttatch", 3);
    w.Utf16String(u"tsl\u00E9.png");
    // The source keeps é as UTF-8 bytes while the key beside it is UTF-16.
    w.ar.WriteString("http://example.com/\xC3\xA9.png");
    w.ar.WriteByteArray(Bytes("\x89PNG"));
    // The closing document strings, the first in UTF-16.
    w.Utf16String(u"Text");
    w.ar.WriteString("");
    return sink.TakeBytes();
}

// A notebook must read and survive a write and a second read unchanged.
bool Check(const std::string& name, const std::string& bytes) {
    CTesselyDoc doc;
    MemorySource source(bytes);
    if (!doc.Read(source)) {
        std::fprintf(stderr, "make_seeds: %s does not read: %s\n", name.c_str(),
                     doc.ErrorText().c_str());
        return false;
    }
    std::string first = WriteDoc(doc);
    CTesselyDoc again;
    MemorySource firstSource(first);
    if (!again.Read(firstSource) || WriteDoc(again) != first) {
        std::fprintf(stderr, "make_seeds: %s does not survive a round trip\n", name.c_str());
        return false;
    }
    return true;
}

// --- Options files ---------------------------------------------------------------------

std::string WriteOptions(const CAppOption& option) {
    MemorySink sink;
    option.WriteTo(sink);
    return sink.TakeBytes();
}

// Sets many fields, including nested hot key and connection settings. The date format ends in a
// UTF-8 "ä", and the proxy password is 300 bytes, past the one-byte length.
CAppOption ChangedOptions() {
    CAppOption o;
    o.m_dockAtScreenEdge = true;
    o.m_dockingEdge = 3;
    o.m_snapToCorner = true;
    o.m_autosave = false;
    o.m_autosaveInterval = 5 * 60 * 1000;
    o.m_loadingFlag2 = false;
    o.m_showDetails = true;
    o.m_showBorders = true;
    o.m_reserved = -7;
    o.m_activateApplets = true;
    o.m_maxSimultaneousImports = 1;
    o.m_openNotesForViewing = 0;
    o.m_dateFormat = "dddd, d. MMMM yyyy \xC3\xA4";
    o.m_windowRect = {10, 20, 1290, 980};
    o.m_openLastNotebook = true;
    o.m_popupBlocking = false;
    o.m_hotKey.m_alt = true;
    o.m_hotKey.m_keyCode = 'Q';
    o.m_connection.m_captureResources = false;
    o.m_connection.m_attemptCount = 0;
    o.m_connection.m_retryWithoutLimit = true;
    o.m_connection.m_accessValue = 3;
    o.m_connection.m_accessName = "proxy.example.com:3128";
    o.m_connection.m_accessText = "<local>";
    o.m_connection.m_proxyAuthentication = true;
    o.m_connection.m_proxyUserName = "user";
    o.m_connection.m_proxyPassword = std::string(300, 'p');
    return o;
}

// The date format's string starts after sixteen 4-byte fields.
constexpr std::size_t kDateFormatAt = 16 * 4;

// A written record whose one-byte-length date format is replaced by other bytes.
std::string WithDateFormatBytes(const std::string& encoded) {
    CAppOption o = ChangedOptions();
    // A one-character format is written as a length byte and 'x': the two bytes replaced below.
    o.m_dateFormat = "x";
    std::string bytes = WriteOptions(o);
    // Swaps those two bytes at offset 64 for the given encoding. The UTF-16 seed puts 12 bytes in
    // their place.
    return bytes.replace(kDateFormatAt, 2, encoded);
}

// reads holds whether ReadFrom is meant to accept the bytes.
struct OptionSeed {
    std::string name;
    std::string bytes;
    bool reads = true;
};

std::vector<OptionSeed> OptionSeeds() {
    const std::string changed = WriteOptions(ChangedOptions());
    const std::string marker(CAppOption::kMarker);
    // find gives the marker's first character; one byte earlier is its length byte, so cutting at
    // markerAt drops the marker together with its length.
    const std::size_t markerAt = changed.find(marker) - 1;  // its length byte
    std::string foreign = changed;
    // Other text at the marker's place, with the length byte left as it was. The file that follows
    // is still meant to read.
    foreign.replace(markerAt + 1, marker.size(), "#Tessely26#");
    std::string lower = changed;
    lower.replace(markerAt + 1, marker.size(), "#tESSELY25#");
    // cut-in-hotkey stops 18 bytes past the marker, three 4-byte fields and 6 more bytes.
    // cut-in-connection drops the last 5 bytes.
    return {
        {"defaults.data", WriteOptions(CAppOption())},
        {"changed.data", changed},
        // Files end only after the connection settings: a file that stops earlier is
        // refused as a whole.
        {"no-marker.data", changed.substr(0, markerAt), false},
        {"cut-in-hotkey.data", changed.substr(0, markerAt + 1 + marker.size() + 3 * 4 + 6), false},
        {"foreign-marker.data", foreign},
        {"marker-case.data", lower},
        {"cut-in-connection.data", changed.substr(0, changed.size() - 5)},
        // UTF-16 "d.M.", then the four-byte length form of "yyyy".
        {"utf16-date.data", WithDateFormatBytes(std::string("\xFF\xFE\xFF\x04"
                                                            "d\0.\0M\0.\0",
                                                            12))},
        {"long-form-date.data", WithDateFormatBytes(std::string("\xFF\xFF\xFF\x04\0\0\0yyyy", 11))},
    };
}

// A mismatch either way fails: a seed meant to be refused fails the run if it reads.
bool CheckOptions(const std::string& name, const std::string& bytes, bool reads) {
    CAppOption option;
    MemorySource source(bytes);
    if (option.ReadFrom(source) != reads) {
        std::fprintf(stderr, "make_seeds: options %s %s\n", name.c_str(),
                     reads ? "do not read" : "read, though they should not");
        return false;
    }
    return true;
}

// --- Language texts ----------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> LanguageSeeds() {
    // Unlike the others, these files are written without any check.
    return {
        {"plain.txt",
         "# Comment\n"
         "\n"
         "1\tOpen\n"
         "2\tNote \"%s\" saved.\n"
         "3\t%d notes in %s\n"
         "4\tTwo lines:\\nsecond\\tand a tab, a backslash \\\\\n"
         "  # indented comment\n"
         "5\t100%% done\n"
         "6\t\xC3\x84nderungen an \xE2\x80\x9E%s\xE2\x80\x9C speichern?\n"},
        {"widths.txt",
         "10\t[%-10s]\n"
         "11\t[%10.3s]\n"
         "12\t[%05d]\n"
         "13\t[%+ld] [% i] [%llu]\n"
         "14\t[%.0d] [%.5d] [%-+8.3d]\n"
         "15\t[%1000s]\n"
         "16\t[%.1s]\n"
         "17\t%s%s%s%d%d%%\n"},
        {"crlf-bom.txt",
         "\xEF\xBB\xBF"
         "20\tFirst\r\n21\tSecond\r\n\r\n22\tThird"},
        {"bad-lines.txt",
         "no number\n"
         "-1\tnegative\n"
         "+2\tsigned\n"
         "1000000000\ttoo large\n"
         "99999999999999999999\tway too large\n"
         "30 space instead of a tab\n"
         "31\n"
         "32\tnot UTF-8 \xC3\x28 \xED\xA0\x80 \xF4\x90\x80\x80\n"
         "33\tlone backslash \\\n"
         "34\tunknown \\q escape\n"
         "35\tfirst\n"
         "35\tsecond\n"
         "36\t%x is not known\n"
         "37\t%1001d too wide\n"
         "38\t%.1001s too precise\n"
         "39\ttrailing %\n"
         "40\t%ls %hd %zd %jd %td\n"},
    };
}

// --- Instance messages -------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> InstanceSeeds() {
    using M = InstanceMessage;
    // Each of these lines is made by the encoder; main reports a line that came out empty.
    std::vector<std::pair<std::string, std::string>> seeds = {
        {"show.line", M::MakeShow().Encode()},
        {"open.line",
         M::MakeOpen({"/home/u/a.tsl", "/home/u/\xC3\xA4 b.tsl"}, {"-Automation"}).Encode()},
        {"add-note.line",
         M::MakeAddNoteFromIE("https://example.com/p?a=1&b=\"2\"", "Caption", 0).Encode()},
        {"add-links.line",
         M::MakeAddNoteFromIE("https://example.com/", "<a href=\"/x\">x</a>\n<a href='y'>y</a>", 3)
             .Encode()},
        {"add-select.line",
         M::MakeAddSelectFromIE("https://example.com/", "Tab\there", "<b>\\bold\x01</b>").Encode()},
        {"add-files.line", M::MakeAddNotesFromFiles({"/tmp/file.pdf", "/tmp/x.htm"}).Encode()},
        {"start-import.line", M::MakeStartImport().Encode()},
    };
    // Lines written by hand, outside the encoder: a CR LF end, unknown members of every JSON kind,
    // a repeated key, escapes including a lone surrogate, a number written as 2.0E0, and a
    // relative path.
    const std::pair<const char*, const char*> handWritten[] = {
        {"crlf.line", "{\"kind\":\"show\"}\r\n"},
        {"unknown-members.line",
         "{ \"extra\" : [1, -2.5e3, true, false, null, {\"a\": [[]]}], \"kind\" : "
         "\"StartImport\" }\n"},
        {"twice.line", "{\"kind\":\"show\",\"kind\":\"open\",\"paths\":[\"/a\"]}"},
        {"escapes.line",
         "{\"kind\":\"AddSelectFromIE\",\"url\":\"http:\\/\\/e.com\",\"title\":"
         "\"\\u00e4\\ud83d\\ude00\\ud800 \\b\\f\\n\\r\\t\\\"\\\\\",\"html\":\"\"}"},
        {"type-number.line",
         "{\"kind\":\"AddNoteFromIE\",\"url\":\"u\",\"title\":\"t\",\"type\":2.0E0}"},
        {"relative-path.line", "{\"kind\":\"AddNotesFromFiles\",\"paths\":[\"a/b\"]}"},
    };
    for (const auto& [name, line] : handWritten) seeds.emplace_back(name, line);
    return seeds;
}

// --- Web pages -------------------------------------------------------------------------

// The first byte chooses the base address and whether backgrounds count (see
// PageScannerFuzz.cpp): 0x40 with backgrounds, 0x80 the base on the first line.
std::vector<std::pair<std::string, std::string>> PageSeeds() {
    // One page holding each kind of reference listed. They come in quoted, unquoted, upper-case,
    // CSS-escaped and commented forms, and some sit inside script and textarea.
    const std::string references =
        "<!DOCTYPE html><html><head><title>A &amp; B</title>\n"
        "<link rel=stylesheet href=\"style.css\">\n"
        "<style>@import url(\"print.css\"); @import 'x.css';\n"
        "body { background: url(bg.png) } p{background-image:url( 'a\\29 .png' )}</style>\n"
        "<?xml-stylesheet type=\"text/css\" href=\"doc.css\"?>\n"
        "</head><body background=\"body.jpg\" style=\"background:url(s.gif)\">\n"
        "<!-- <img src=\"commented.png\"> -->\n"
        "<a href=\"page2.html#part\">next &lt;page&gt;</a> <a href='mailto:a@b.c'>mail</a>\n"
        "<a href=javascript:void(0)>js</a> <a href=\"data:text/plain,x\">data</a>\n"
        "<img src=\"pic.png\" srcset=\"pic-2x.png 2x\"><IMG SRC=../up.gif>\n"
        "<embed src=movie.swf><bgsound src=\"tune.mid\">\n"
        "<table background=\"t.png\"><tr><td background='cell.png'>x</td></tr></table>\n"
        "<script>document.write('<img src=\"no.png\">')</script>\n"
        "<textarea><a href=\"no.html\"></textarea></body></html>\n";
    // The third seed starts with 0xC0, which sets both the 0x40 and the 0x80 bit, so its second
    // line is the base address.
    return {
        {"references.html", "\x40" + references},
        {"references-no-backgrounds.html", std::string(1, '\0') + references},
        {"references-own-base.html", "\xC0http://host:8080/a/b/c.html?q#f\n" + references},
        {"utf16.html", std::string("\x01\xFF\xFE<\0a\0 \0h\0r\0e\0f\0=\0x\0>\0", 20)},
    };
}

// A failed flush is reported; main then stops with 1.
bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    // Creates the five corpus folders before any seed is written.
    for (const char* sub : {"archive", "options", "language", "instance", "page"}) {
        std::error_code error;
        std::filesystem::create_directories(dir + "/" + sub, error);
        if (error) {
            std::fprintf(stderr, "make_seeds: cannot create %s/%s\n", dir.c_str(), sub);
            return 1;
        }
    }
    // std::function lets the lambdas for the two old versions stand in the table beside the plain
    // functions.
    const std::pair<const char*, std::function<std::string()>> seeds[] = {
        {"empty.tsl", EmptyNotebook},
        {"nested.tsl", NestedCategories},
        {"attachments.tsl", WithAttachments},
        {"remarks.tsl", WithRemarks},
        {"long-strings.tsl", LongStrings},
        {"import-states.tsl", ImportStates},
        {"bigger-than-buffer.tsl", BiggerThanBuffer},
        {"long-remark.tsl", LongRemark},
        {"deepest-nesting.tsl", DeepestNesting},
        {"version1.tsl", [] { return OldNotebook(1); }},
        {"version2.tsl", [] { return OldNotebook(2); }},
        {"utf16.tsl", Utf16AndLongForms},
    };
    bool ok = true;
    for (const auto& [name, make] : seeds) {
        std::string bytes = make();
        // The file is written before it is checked, so a seed that fails still lands in the
        // corpus.
        if (!WriteFile(dir + "/archive/" + name, bytes)) return 1;
        // Check comes before "&& ok" so that it runs for every seed even after an earlier failure;
        // the other order would skip the rest.
        ok = Check(name, bytes) && ok;
    }
    for (const auto& seed : OptionSeeds()) {
        if (!WriteFile(dir + "/options/" + seed.name, seed.bytes)) return 1;
        ok = CheckOptions(seed.name, seed.bytes, seed.reads) && ok;
    }
    for (const auto& [name, text] : LanguageSeeds()) {
        if (!WriteFile(dir + "/language/" + name, text)) return 1;
    }
    for (const auto& [name, line] : InstanceSeeds()) {
        // An empty line is reported but still written, and the run ends with 1.
        if (line.empty()) {
            std::fprintf(stderr, "make_seeds: %s does not encode\n", name.c_str());
            ok = false;
        }
        if (!WriteFile(dir + "/instance/" + name, line)) return 1;
    }
    for (const auto& [name, page] : PageSeeds()) {
        if (!WriteFile(dir + "/page/" + name, page)) return 1;
    }
    // Returns 1 if any check failed, even though every file was written.
    return ok ? 0 : 1;
}
