/*
 * Feeds hand-built or damaged notebook bytes to CTesselyDoc::Read and checks that each is refused
 * with a message naming its own fault and an offset, and that the document is left empty. A
 * TagWriter writes the tagged object stream. File wraps a root writer between a current header and
 * an empty tail, and the helpers write category and note fields in the order the reader takes
 * them. Each case runs twice: once with content read whole, once through a ContentReader that
 * streams it and drops it. Further tests cover a memory bound, the nesting limit, a round trip at
 * that limit, and every prefix of a sample notebook in three versions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/ArchiveReader.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/ContentReader.h"
#include "support/LegacyWriter.h"
#include "support/SampleNotebook.h"

using namespace tessely;
using tessely::test::TagWriter;

namespace {

// A category's fixed fields come before its maps; the root and every nested category here write
// them the same way.
void CategoryFields(TagWriter& t, const std::string& name) {
    t.w.WriteString(name);
    t.w.WriteLong(0);
    t.w.WriteLong(0);
    t.w.WriteString("");
}

// The root object holding one note, written up to the note's content.
void RootWithOneNoteUpToItsContent(TagWriter& t) {
    t.NewObject("CNoteCata", 3);
    CategoryFields(t, "");
    // The first map holds notes; here it has one entry, keyed "n", whose value is the note object
    // that follows.
    t.w.WriteCount(1);
    t.w.WriteString("n");
    // The note's fields follow in read order. Nothing is written after the remark, so the caller
    // decides what comes where the content belongs.
    t.NewObject("CNote", 3);
    for (const char* s : {"htm", "n"}) t.w.WriteString(s);
    for (int i = 0; i < 3; ++i) t.w.WriteLong(0);  // date, storage, source type
    t.w.WriteString("");                           // source
    for (int i = 0; i < 4; ++i) t.w.WriteLong(0);  // state, ID, position, reserved
    t.w.WriteString("");                           // remark
}

// A current-format file whose root object is written by root.
std::string File(const std::function<void(TagWriter&)>& root) {
    TagWriter t;
    test::WriteCurrentHeader(t, 1);
    root(t);
    test::WriteEmptyTail(t);
    return t.sink.TakeBytes();
}

void EmptyRoot(TagWriter& t) {
    t.NewObject("CNoteCata", 3);
    CategoryFields(t, "");
    // The two counts are the root's note map and child map, both empty, in that order.
    t.w.WriteCount(0);
    t.w.WriteCount(0);
}

// A chain of categories nested depth levels below the root.
std::string Nested(int depth) {
    return File([depth](TagWriter& t) {
        t.NewObject("CNoteCata", 3);
        CategoryFields(t, "");
        // Each level writes an empty note map, then a one-entry child map keyed "c" whose value is
        // the next category. With depth 2 the chain is root, c, c, and the innermost category's
        // two empty maps close it.
        for (int i = 0; i < depth; ++i) {
            t.w.WriteCount(0);
            t.w.WriteCount(1);
            t.w.WriteString("c");
            t.NewObject("CNoteCata", 3);
            CategoryFields(t, "c");
        }
        // The innermost category's empty maps; the others wrote theirs already.
        t.w.WriteCount(0);
        t.w.WriteCount(0);
    });
}

// Reads the notes' content piece by piece and keeps none of it, as a search does.
class DiscardingReader : public ContentReader {
public:
    // ReadChunks consumes size bytes in pieces, and the lambda drops each piece, so this reader
    // keeps none of the content.
    void ReadContent(ArchiveReader& ar, CNote&, std::uint32_t size) override {
        ar.ReadChunks(size, [](std::string_view) {});
    }
    // Returning false asks the reader not to keep attachment bytes either.
    bool KeepAttachmentData() const override { return false; }
};

struct Malformed {
    // Label shown by SCOPED_TRACE when a case fails.
    const char* what;
    std::string bytes;
    // The start of the reader's message; the offset follows it.
    std::string error;
};

}  // namespace

TEST(NotebookMalformed, EveryBrokenFileIsRefusedWhole) {
    const Malformed cases[] = {
        {"empty file", "", "a value of 1 bytes runs past the end of the file (0 bytes remain)"},
        {"string longer than the file", File([](TagWriter& t) {
             t.NewObject("CNoteCata", 3);
             // Each all-ones length marker escapes to the next wider field, ending in a 32-bit
             // length of 2147483647 that runs far past the end of the file.
             t.w.WriteByte(0xFF);
             t.w.WriteWord(0xFFFF);
             t.w.WriteDword(0x7FFFFFFF);
         }),
         "a string of 2147483647 bytes runs past the end of the file"},
        {"note count larger than the file", File([](TagWriter& t) {
             t.NewObject("CNoteCata", 3);
             CategoryFields(t, "");
             // The word escape leads to a 32-bit note count that no file of this size could hold.
             t.w.WriteWord(0xFFFF);
             t.w.WriteDword(0xFFFFFFFF);
         }),
         "a count of 4294967295 elements cannot fit in the"},
        {"byte array longer than the file", File([](TagWriter& t) {
             RootWithOneNoteUpToItsContent(t);
             t.w.WriteWord(0xFFFF);
             // 0x40000000 is the 1073741824 elements named in the expected message.
             t.w.WriteDword(0x40000000);
         }),
         "a count of 1073741824 elements cannot fit in the"},
        {"null root", File([](TagWriter& t) { t.w.WriteWord(0); }),
         "a null object where a CNoteCata object belongs"},
        {"root refers to an object already read", File([](TagWriter& t) { t.w.WriteWord(2); }),
         "a second reference to an object already read where a CNoteCata object belongs"},
        {"big-index null root", File([](TagWriter& t) {
             // 0x7FFF escapes to a 32-bit index, and index 0 is the null object.
             t.w.WriteWord(0x7FFF);
             t.w.WriteDword(0);
         }),
         "a null object where a CNoteCata object belongs"},
        {"class tag naming an object", File([](TagWriter& t) { t.w.WriteWord(0x8002); }),
         "a class tag naming an object where a CNoteCata object belongs"},
        {"index not yet numbered", File([](TagWriter& t) { t.w.WriteWord(0x8063); }),
         "a tag with an index not yet numbered where a CNoteCata object belongs"},
        {"unknown class", File([](TagWriter& t) { t.NewObject("CFooBar", 3); }),
         "an unknown class where a CNoteCata object belongs"},
        {"class name of 64 bytes", File([](TagWriter& t) { t.NewObject(std::string(64, 'C'), 3); }),
         "a class name too long where a CNoteCata object belongs"},
        {"wrong class where the root belongs", File([](TagWriter& t) {
             // A CDocProtected object with its fields stands where the root category belongs.
             t.NewObject("CDocProtected", 3);
             t.w.WriteString("");
             t.w.WriteLong(0);
             t.w.WriteLong(0);
         }),
         "an object of class CDocProtected where a CNoteCata object belongs"},
        {"map class with another schema",
         [] {
             // The root is well formed. The fault comes after it, where a CMapStringToOb arrives
             // with schema 1.
             TagWriter t;
             test::WriteCurrentHeader(t, 1);
             EmptyRoot(t);
             t.NewObject("CDocProtected", 3);
             t.w.WriteString("");
             t.w.WriteLong(0);
             t.w.WriteLong(0);
             t.NewObject("CMapStringToOb", 1);
             t.w.WriteCount(0);
             t.w.WriteString("");
             t.w.WriteString("");
             return t.sink.TakeBytes();
         }(),
         "a class with a wrong schema where a CMapStringToOb object belongs"},
        {"category placed a second time (a cycle)", File([](TagWriter& t) {
             t.NewObject("CNoteCata", 3);  // root is object 4
             CategoryFields(t, "");
             t.w.WriteCount(0);
             t.w.WriteCount(1);
             t.w.WriteString("loop");
             // Word 4 refers back to the root itself, so the root would hold itself as its own
             // child.
             t.w.WriteWord(4);
         }),
         "a second reference to an object already read where a CNoteCata object belongs"},
        {"null note in a category", File([](TagWriter& t) {
             t.NewObject("CNoteCata", 3);
             CategoryFields(t, "");
             t.w.WriteCount(1);
             t.w.WriteString("n");
             // Word 0 is a null object in the place of the note.
             t.w.WriteWord(0);
             t.w.WriteCount(0);
         }),
         "a null object where a CNote object belongs"},
        {"categories nested too deep", Nested(1001), "categories nested deeper than 1000 levels"},
        {"file ends before the notebook texts",
         [] {
             std::string bytes = File(EmptyRoot);
             // Dropping only the last byte leaves everything whole except the final value.
             return bytes.substr(0, bytes.size() - 1);
         }(),
         "a value of 1 bytes runs past the end of the file (0 bytes remain)"},
        {"bytes after the notebook's end", File(EmptyRoot) + "junk",
         "4 bytes follow the end of the notebook"},
        {"one byte after the notebook's end", File(EmptyRoot) + std::string(1, '\0'),
         "1 bytes follow the end of the notebook"},
    };
    for (const auto& c : cases) {
        // The whole pass gives Read no ContentReader, so Read takes the content itself.
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (streaming ? ", streaming" : ", whole"));
            CTesselyDoc doc;
            // This note exists before the read, so the later checks also prove that a failed Read
            // drops what the document held before.
            doc.Root()->NewNote("kept?");
            DiscardingReader discard;
            MemorySource source(c.bytes);
            EXPECT_FALSE(doc.Read(source, streaming ? &discard : nullptr));
            // The row's own fault, not some other one the bytes happen to trip first.
            const std::string expected = "malformed notebook: " + c.error;
            EXPECT_EQ(doc.ErrorText().substr(0, expected.size()), expected);
            // The search starts after the expected prefix, so it finds the offset that follows the
            // message, not some earlier text.
            EXPECT_NE(doc.ErrorText().find(" at offset ", expected.size()), std::string::npos)
                << doc.ErrorText();
            // Nothing half-read stays behind for a later save to write over the file.
            EXPECT_TRUE(doc.Root()->Notes().empty());
            EXPECT_TRUE(doc.Root()->Children().empty());
            EXPECT_TRUE(doc.ImportList().empty());
        }
    }
}

TEST(NotebookMalformed, TinyRecordsCannotExhaustMemory) {
    // Twelve million empty attachment keys: 12 MB of file, 384 MB as strings.
    std::string bytes = File([](TagWriter& t) {
        RootWithOneNoteUpToItsContent(t);
        t.w.WriteCount(0);
        const std::uint32_t keys = 12'000'000;
        t.w.WriteCount(keys);
        // Each zero byte is the length of one empty key, so the file stays small while the keys it
        // asks for are many.
        std::string empties(keys, '\0');
        t.sink.Write(empties.data(), empties.size());
        t.w.WriteCount(0);
    });
    CTesselyDoc doc;
    MemorySource source(bytes);
    EXPECT_FALSE(doc.Read(source));
    // The failure names memory, so Read must bound how much the keys may grow to before it runs
    // out.
    EXPECT_NE(doc.ErrorText().find("memory"), std::string::npos) << doc.ErrorText();
}

TEST(NotebookMalformed, NestingUpToTheBoundIsRead) {
    CTesselyDoc doc;
    // 1000 levels is exactly the limit; the table above refuses Nested(1001).
    std::string bytes = Nested(1000);
    MemorySource source(bytes);
    EXPECT_TRUE(doc.Read(source)) << doc.ErrorText();
}

TEST(NotebookMalformed, NestingAtTheBoundSurvivesARoundTripAndOnePastDoesNot) {
    // The tree is built through the model and written with Write. At the deeper depth the refusal
    // comes only when the bytes are read back.
    for (int depth : {ArchiveReader::kMaxNesting, ArchiveReader::kMaxNesting + 1}) {
        SCOPED_TRACE(depth);
        CTesselyDoc doc;
        CNoteCata* level = doc.Root();
        // After the loop, level is the deepest category, depth steps below the root.
        for (int i = 0; i < depth; ++i) level = level->NewChild("c");
        level->NewNote("bottom");
        MemorySink sink;
        doc.Write(sink);
        CTesselyDoc reread;
        MemorySource source(sink.Bytes());
        if (depth > ArchiveReader::kMaxNesting) {
            EXPECT_FALSE(reread.Read(source));
            EXPECT_NE(reread.ErrorText().find("categories nested deeper than"), std::string::npos)
                << reread.ErrorText();
            continue;
        }
        ASSERT_TRUE(reread.Read(source)) << reread.ErrorText();
        const CNoteCata* read = reread.Root();
        // Walking down one "c" per level, each category must have exactly one child.
        for (int i = 0; i < depth; ++i) {
            ASSERT_EQ(read->Children().size(), 1u);
            read = read->FindChild("c");
        }
        EXPECT_TRUE(read->HasNote("bottom"));
    }
}

TEST(NotebookMalformed, EveryTruncationFailsCleanly) {
    for (int version : {1, 2, 3}) {
        std::string bytes = test::WriteNotebookVersion(*test::MakeSampleNotebook(), version);
        // n runs from 0 to one byte short of the file, so the complete file is never read here.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            CTesselyDoc doc;
            std::string prefix = bytes.substr(0, n);
            MemorySource source(prefix);
            ASSERT_FALSE(doc.Read(source)) << "version " << version << ", " << n << " bytes";
            // ASSERT stops at the first bad prefix, so one fault does not repeat for thousands of
            // lengths.
            ASSERT_TRUE(doc.Root()->Children().empty());
        }
    }
}
