/*
 * Checks how CTesselyDoc reads and writes the notebook format through in-memory sources and sinks.
 * Written bytes are compared with a hand-built empty file, with test::WriteNotebookVersion for
 * versions 1 to 3, and with records built field by field through TagWriter. The tests cover class
 * tags that are named once and then referred to by index, length and count prefixes that widen as
 * values grow, index tags past 0x7FFF, and UTF-16 strings. Reading any version and writing it
 * again must give version 3 and bytes that stay the same on a further round trip.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/ArchiveWriter.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "support/LegacyWriter.h"
#include "support/SampleNotebook.h"

using namespace tessely;
using tessely::test::TagWriter;

namespace {

std::string WriteBytes(CTesselyDoc& doc) {
    MemorySink sink;
    doc.Write(sink);
    return sink.TakeBytes();
}

bool ReadBytes(CTesselyDoc& doc, const std::string& bytes) {
    MemorySource source(bytes);
    return doc.Read(source);
}

// Visits a category's notes before recursing into its children. Running the same walk over the
// original and the read document pairs their notes one for one.
std::vector<const CNote*> NotesInFileOrder(const CNoteCata& category) {
    std::vector<const CNote*> notes;
    std::function<void(const CNoteCata&)> walk = [&](const CNoteCata& c) {
        for (const auto& [t, n] : c.Notes()) notes.push_back(n.get());
        for (const auto& [name, child] : c.Children()) walk(*child);
    };
    walk(category);
    return notes;
}

}  // namespace

TEST(NotebookFile, EmptyNotebookIsTheKnown120Bytes) {
    CTesselyDoc doc;
    // A length byte of 17 followed by the 17 characters of the header text.
    std::string expected("\x11TSLFILEVERSION:03", 18);
    expected += std::string("\x01\x00\x00\x00", 4);
    // 0xFFFF starts a newly named class, followed by a 16-bit value (3 here, 0 for the map class),
    // the name's 16-bit length and the name.
    expected += std::string("\xFF\xFF\x03\x00\x0B\x00", 6) + "CTslDocInfo";
    expected += std::string("\xFF\xFF\x03\x00\x09\x00", 6) + "CNoteCata";
    // The empty root category: an empty string, two zero longs, another empty string, then two
    // zero 16-bit counts.
    expected += std::string(
        "\x00"
        "\x00\x00\x00\x00"
        "\x00\x00\x00\x00"
        "\x00"
        "\x00\x00"
        "\x00\x00",
        14);
    expected += std::string("\xFF\xFF\x03\x00\x0D\x00", 6) + "CDocProtected";
    expected += std::string(
        "\x00"
        "\x00\x00\x00\x00"
        "\x00\x00\x00\x00",
        9);
    expected += std::string("\xFF\xFF\x00\x00\x0E\x00", 6) + "CMapStringToOb";
    expected += std::string(
        "\x00\x00"
        "\x00"
        "\x00",
        4);
    // 18 + 4 + 17 + 15 + 14 + 19 + 9 + 20 + 4 = 120 bytes.
    ASSERT_EQ(expected.size(), 120u);
    EXPECT_EQ(WriteBytes(doc), expected);
}

TEST(NotebookFile, OurWriterAgreesWithTheIndependentWriter) {
    auto doc = test::MakeSampleNotebook();
    EXPECT_EQ(WriteBytes(*doc), test::WriteNotebookVersion(*doc, 3));
}

TEST(NotebookFile, SecondObjectOfAClassRefersToTheClassByIndex) {
    CTesselyDoc doc;
    doc.Root()->NewNote("a");
    doc.Root()->NewNote("b");
    std::string bytes = WriteBytes(doc);
    // Indexes: 1 CTslDocInfo, 2 its object, 3 CNoteCata, 4 root, 5 CNote, 6 note "a".
    std::string secondNote = std::string(
                                 "\x01"
                                 "b",
                                 2) +
                             std::string("\x05\x80", 2);
    // The key "b" is followed by the word 0x8005, whose high bit marks a reference to an already
    // named class: index 5, CNote.
    EXPECT_NE(bytes.find(secondNote), std::string::npos);
}

// Runs each test once per file version, 1, 2 and 3, as given by INSTANTIATE_TEST_SUITE_P below.
class NotebookVersions : public ::testing::TestWithParam<int> {};

TEST_P(NotebookVersions, ReadsEveryField) {
    const int version = GetParam();
    auto original = test::MakeSampleNotebook();
    CTesselyDoc doc;
    // The sample is written in the chosen version by the independent writer, then read back by
    // CTesselyDoc.
    ASSERT_TRUE(ReadBytes(doc, test::WriteNotebookVersion(*original, version))) << doc.ErrorText();
    EXPECT_EQ(doc.FileVersion(), version);
    EXPECT_EQ(doc.m_text1, "first text");
    EXPECT_EQ(doc.m_text2, "second text");
    EXPECT_EQ(doc.Protection().m_cipher, original->Protection().m_cipher);
    EXPECT_EQ(doc.Protection().m_passwordLength, 5);
    // The protection mode is only stored from version 3; older files read it as 0.
    EXPECT_EQ(doc.Protection().m_mode, version >= 3 ? CDocProtected::kWriteProtected : 0);

    auto before = NotesInFileOrder(*original->Root());
    auto after = NotesInFileOrder(*doc.Root());
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const CNote& a = *before[i];
        const CNote& b = *after[i];
        SCOPED_TRACE(a.Title());
        EXPECT_EQ(b.Title(), a.Title());
        EXPECT_EQ(b.m_strExt, a.m_strExt);
        EXPECT_EQ(b.m_date, a.m_date);
        EXPECT_EQ(b.m_storage, a.m_storage);
        EXPECT_EQ(b.m_sourceType, a.m_sourceType);
        EXPECT_EQ(b.m_source, a.m_source);
        EXPECT_EQ(b.m_content, a.m_content);
        EXPECT_EQ(b.m_attachments, a.m_attachments);
        EXPECT_EQ(b.Document(), &doc);
        // Version 1 records carry no ID: notes are numbered as they are read.
        EXPECT_EQ(b.m_id, version >= 2 ? a.m_id : static_cast<std::uint32_t>(i + 2));
        EXPECT_EQ(b.m_remark, version >= 3 ? a.m_remark : "");
        EXPECT_EQ(b.m_position, version >= 3 ? a.m_position : 0);
        EXPECT_EQ(b.m_reserved, version >= 3 ? a.m_reserved : 0);
        // Queued and failed notes are imported again; an interrupted import is not.
        CNote::ImportState s = a.GetImportState();
        EXPECT_EQ(b.GetImportState(),
                  s == CNote::kQueued || s == CNote::kFailed ? CNote::kScheduled : CNote::kNormal);
        EXPECT_EQ(b.Parent()->Name(), a.Parent()->Name());
    }
    // Version 1 numbers n notes 2 to n+1, so the counter ends at n+1; later versions store it.
    EXPECT_EQ(doc.IdCounter(), version >= 2 ? original->IdCounter() : before.size() + 1);
    EXPECT_EQ(doc.ImportList().size(), 2u);

    const CNoteCata* alpha = doc.Root()->FindChild("Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->m_remark, version >= 3 ? "category remark" : "");
    ASSERT_EQ(doc.Attachments().size(), 1u);
    const CNoteAttatch& att = *doc.Attachments().begin()->second;
    EXPECT_EQ(att.Key(), "tslpic.gif");
    EXPECT_EQ(att.m_source, "http://example.invalid/pic.gif");
    EXPECT_EQ(att.m_data.size(), 8u);
    // Every version has its source index rebuilt on reading, so that a reopened notebook
    // does not store again what it holds.
    EXPECT_EQ(doc.KeyForSource("http://example.invalid/pic.gif"), "tslpic.gif");
}

// Whatever version was read, writing produces version 3, and reading and writing that output again
// yields identical bytes.
TEST_P(NotebookVersions, WritingWhatWasReadIsStable) {
    auto original = test::MakeSampleNotebook();
    CTesselyDoc doc;
    ASSERT_TRUE(ReadBytes(doc, test::WriteNotebookVersion(*original, GetParam())));
    std::string written = WriteBytes(doc);
    EXPECT_EQ(doc.FileVersion(), 3);
    CTesselyDoc again;
    ASSERT_TRUE(ReadBytes(again, written)) << again.ErrorText();
    EXPECT_EQ(WriteBytes(again), written);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, NotebookVersions, ::testing::Values(1, 2, 3));

TEST(NotebookFile, HeaderWithoutDigitsReadsAsAnOldFile) {
    auto original = test::MakeSampleNotebook();
    std::string bytes = test::WriteNotebookVersion(*original, 2);
    // Byte 0 is the length and bytes 1 to 15 hold "TSLFILEVERSION:", so index 16 is the first
    // version digit; without a digit the file reads as version 0 and every note still loads.
    bytes[16] = 'x';
    CTesselyDoc doc;
    ASSERT_TRUE(ReadBytes(doc, bytes)) << doc.ErrorText();
    EXPECT_EQ(doc.FileVersion(), 0);
    EXPECT_EQ(doc.Root()->CountNotes(), 5u);
}

// Under 255 bytes the length is one byte. From 255 it is 0xFF plus a 16-bit length. From 65534 it
// is 0xFF, 0xFFFF and a 32-bit length, e.g. 70000 = 0x11170 gives 70 11 01 00.
TEST(NotebookFile, StringLengthPrefixes) {
    struct Case {
        std::size_t length;
        std::string prefix;
    } cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {65533, "\xFF\xFD\xFF"},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CTesselyDoc doc;
        CNote* note = doc.Root()->NewNote("n");
        note->m_remark.assign(c.length, 'r');
        MemorySink sink;
        ArchiveWriter w(sink);
        // The remark is written alone to inspect its prefix; the whole document is then
        // round-tripped to show the reader accepts the same form.
        w.WriteString(note->m_remark);
        EXPECT_EQ(sink.Bytes().substr(0, c.prefix.size()), c.prefix);
        EXPECT_EQ(sink.Bytes().size(), c.prefix.size() + c.length);
        CTesselyDoc back;
        ASSERT_TRUE(ReadBytes(back, WriteBytes(doc)));
        EXPECT_EQ(back.Root()->FindNote("n")->m_remark, note->m_remark);
    }
}

// Counts below 0xFFFF take 16 bits; 0xFFFF and above take 0xFFFF plus 32 bits, so 0x10000 gives 00
// 00 01 00.
TEST(NotebookFile, CountPrefixes) {
    struct Case {
        std::size_t count;
        std::string prefix;
    } cases[] = {
        {0xFFFE, "\xFE\xFF"},
        {0xFFFF, std::string("\xFF\xFF\xFF\xFF\x00\x00", 6)},
        {0x10000, std::string("\xFF\xFF\x00\x00\x01\x00", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        MemorySink sink;
        ArchiveWriter w(sink);
        w.WriteByteArray(std::vector<char>(c.count, 'x'));
        EXPECT_EQ(sink.Bytes().substr(0, c.prefix.size()), c.prefix);
        CTesselyDoc doc;
        doc.Root()->NewNote("n")->m_content.assign(c.count, 'x');
        CTesselyDoc back;
        ASSERT_TRUE(ReadBytes(back, WriteBytes(doc)));
        EXPECT_EQ(back.Root()->FindNote("n")->m_content.size(), c.count);
    }
}

// 33000 notes push the attachment class's first naming past the largest index a 15-bit tag can
// carry.
TEST(NotebookFile, BigIndexTagsForClassesNamedLate) {
    // Enough notes that the attachment class is first named past index 0x7FFF.
    CTesselyDoc doc;
    for (int i = 0; i < 33000; ++i) doc.Root()->NewNote(std::to_string(i));
    std::vector<char> data = {'x'};
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        doc.NewAttachment(doc.MakeAttachmentKey(name), name, &data);
    }
    std::string bytes = WriteBytes(doc);
    // The independent writer must produce the same big tags.
    EXPECT_EQ(bytes, test::WriteNotebookVersion(doc, 3));
    // The attachment class index: 4 fixed entries, CNote class, notes, CDocProtected
    // class and object, the map class and object, then CNoteAttatch.
    std::uint32_t classIndex = 4 + 1 + 33000 + 2 + 2 + 1;
    // 0x7FFF escapes to a following 32-bit tag with its top bit set, here 0x800080F2 in
    // little-endian order.
    std::string bigTag("\xFF\x7F", 2);
    for (int shift = 0; shift < 32; shift += 8) {
        bigTag += static_cast<char>(((0x80000000u | classIndex) >> shift) & 0xFF);
    }
    EXPECT_NE(bytes.find(bigTag), std::string::npos);
    CTesselyDoc back;
    ASSERT_TRUE(ReadBytes(back, bytes)) << back.ErrorText();
    EXPECT_EQ(back.Attachments().size(), 3u);
    EXPECT_EQ(back.Root()->CountNotes(), 33000u);
}

namespace {
// Writes 0xFF and the 0xFFFE mark, then the length in UTF-16 units (one byte below 255, else 0xFF
// and 16 bits), then each unit as a little-endian word.
void WriteUtf16(TagWriter& t, const std::u16string& text) {
    t.w.WriteByte(0xFF);
    t.w.WriteWord(0xFFFE);
    if (text.size() < 0xFF) {
        t.w.WriteByte(static_cast<std::uint8_t>(text.size()));
    } else {
        t.w.WriteByte(0xFF);
        t.w.WriteWord(static_cast<std::uint16_t>(text.size()));
    }
    for (char16_t c : text) t.w.WriteWord(c);
}

// A current-format notebook whose root holds one note, written by fill.
std::string NotebookWithOneNote(const std::function<void(TagWriter&)>& writeTitleKey,
                                const std::function<void(TagWriter&)>& writeTitleField) {
    // The callbacks let each test write the map key and the note's own title field in any
    // encoding; everything else is fixed.
    TagWriter t;
    test::WriteCurrentHeader(t, 5);
    t.NewObject("CNoteCata", 3);
    t.w.WriteString("");
    t.w.WriteLong(0);
    t.w.WriteLong(0);
    t.w.WriteString("");
    t.w.WriteCount(1);
    writeTitleKey(t);
    t.NewObject("CNote", 3);
    t.w.WriteString("htm");
    writeTitleField(t);
    t.w.WriteDword(0);
    t.w.WriteLong(2);
    t.w.WriteLong(3);
    t.w.WriteString("");
    t.w.WriteLong(0);
    t.w.WriteDword(5);
    t.w.WriteLong(0);
    t.w.WriteLong(0);
    t.w.WriteString("");
    t.w.WriteCount(0);
    t.w.WriteCount(0);
    t.w.WriteCount(0);
    test::WriteEmptyTail(t);
    return t.sink.TakeBytes();
}
}  // namespace

TEST(NotebookFile, Utf16StringsBecomeUtf8AndAreWrittenAs8Bit) {
    std::u16string title = u"Gr\u00FC\u00DFe \u20AC\U0001F600";
    std::u16string longTitle(300, u'\u00E9');
    std::u16string broken = u"a";
    // A lone high surrogate cannot be decoded and must come out as U+FFFD, bytes EF BF BD.
    broken += static_cast<char16_t>(0xD800);
    broken += u"b";
    struct Case {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {title,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\xF0\x9F\x98\x80"},
        {longTitle,
         [] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
             return s;
         }()},
        {broken,
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) {
        std::string bytes = NotebookWithOneNote([&](TagWriter& t) { WriteUtf16(t, c.utf16); },
                                                [&](TagWriter& t) { WriteUtf16(t, c.utf16); });
        CTesselyDoc doc;
        ASSERT_TRUE(ReadBytes(doc, bytes)) << doc.ErrorText();
        const CNote* note = doc.Root()->FindNote(c.utf8);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->Title(), c.utf8);
        std::string written = WriteBytes(doc);
        // Without the FF FE FF marker in the output, every string was written 8-bit.
        EXPECT_EQ(written.find(std::string("\xFF\xFE\xFF", 3)), std::string::npos);
        CTesselyDoc back;
        ASSERT_TRUE(ReadBytes(back, written));
        EXPECT_NE(back.Root()->FindNote(c.utf8), nullptr);
    }
}

// The key and the title field differ; the note is filed and titled by the key.
TEST(NotebookFile, MapKeyDecidesWhereAnObjectIsFiled) {
    std::string bytes = NotebookWithOneNote([](TagWriter& t) { t.w.WriteString("key"); },
                                            [](TagWriter& t) { t.w.WriteString("field"); });
    CTesselyDoc doc;
    ASSERT_TRUE(ReadBytes(doc, bytes));
    const CNote* note = doc.Root()->FindNote("key");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Title(), "key");
}
