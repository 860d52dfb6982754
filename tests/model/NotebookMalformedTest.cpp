#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "support/LegacyWriter.h"
#include "support/SampleNotebook.h"

using namespace tessely;
using tessely::test::TagWriter;

namespace {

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
    t.w.WriteCount(1);
    t.w.WriteString("n");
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
    t.w.WriteCount(0);
    t.w.WriteCount(0);
}

// A chain of categories nested depth levels below the root.
std::string Nested(int depth) {
    return File([depth](TagWriter& t) {
        t.NewObject("CNoteCata", 3);
        CategoryFields(t, "");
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

struct Malformed {
    const char* what;
    std::string bytes;
};

}  // namespace

TEST(NotebookMalformed, EveryBrokenFileIsRefusedWhole) {
    const Malformed cases[] = {
        {"empty file", ""},
        {"string longer than the file", File([](TagWriter& t) {
             t.NewObject("CNoteCata", 3);
             t.w.WriteByte(0xFF);
             t.w.WriteWord(0xFFFF);
             t.w.WriteDword(0x7FFFFFFF);
         })},
        {"note count larger than the file", File([](TagWriter& t) {
             t.NewObject("CNoteCata", 3);
             CategoryFields(t, "");
             t.w.WriteWord(0xFFFF);
             t.w.WriteDword(0xFFFFFFFF);
         })},
        {"byte array longer than the file", File([](TagWriter& t) {
             RootWithOneNoteUpToItsContent(t);
             t.w.WriteWord(0xFFFF);
             t.w.WriteDword(0x40000000);
         })},
        {"null root", File([](TagWriter& t) { t.w.WriteWord(0); })},
        {"root refers to an object already read", File([](TagWriter& t) { t.w.WriteWord(2); })},
        {"big-index null root", File([](TagWriter& t) {
             t.w.WriteWord(0x7FFF);
             t.w.WriteDword(0);
         })},
        {"class tag naming an object", File([](TagWriter& t) { t.w.WriteWord(0x8002); })},
        {"index not yet numbered", File([](TagWriter& t) { t.w.WriteWord(0x8063); })},
        {"unknown class", File([](TagWriter& t) { t.NewObject("CFooBar", 3); })},
        {"class name of 64 bytes",
         File([](TagWriter& t) { t.NewObject(std::string(64, 'C'), 3); })},
        {"wrong class where the root belongs", File([](TagWriter& t) {
             t.NewObject("CDocProtected", 3);
             t.w.WriteString("");
             t.w.WriteLong(0);
             t.w.WriteLong(0);
         })},
        {"map class with another schema",
         [] {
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
         }()},
        {"category placed a second time (a cycle)", File([](TagWriter& t) {
             t.NewObject("CNoteCata", 3);  // root is object 4
             CategoryFields(t, "");
             t.w.WriteCount(0);
             t.w.WriteCount(1);
             t.w.WriteString("loop");
             t.w.WriteWord(4);
         })},
        {"null note in a category", File([](TagWriter& t) {
             t.NewObject("CNoteCata", 3);
             CategoryFields(t, "");
             t.w.WriteCount(1);
             t.w.WriteString("n");
             t.w.WriteWord(0);
             t.w.WriteCount(0);
         })},
        {"categories nested too deep", Nested(1001)},
        {"file ends before the notebook texts",
         [] {
             std::string bytes = File(EmptyRoot);
             return bytes.substr(0, bytes.size() - 1);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTesselyDoc doc;
        doc.Root()->NewNote("kept?");
        MemorySource source(c.bytes);
        EXPECT_FALSE(doc.Read(source));
        EXPECT_FALSE(doc.ErrorText().empty());
        // Nothing half-read stays behind for a later save to write over the file.
        EXPECT_TRUE(doc.Root()->Notes().empty());
        EXPECT_TRUE(doc.Root()->Children().empty());
        EXPECT_TRUE(doc.ImportList().empty());
    }
}

TEST(NotebookMalformed, TinyRecordsCannotExhaustMemory) {
    // Twelve million empty attachment keys: 12 MB of file, 384 MB as strings.
    std::string bytes = File([](TagWriter& t) {
        RootWithOneNoteUpToItsContent(t);
        t.w.WriteCount(0);
        const std::uint32_t keys = 12'000'000;
        t.w.WriteCount(keys);
        std::string empties(keys, '\0');
        t.sink.Write(empties.data(), empties.size());
        t.w.WriteCount(0);
    });
    CTesselyDoc doc;
    MemorySource source(bytes);
    EXPECT_FALSE(doc.Read(source));
    EXPECT_NE(doc.ErrorText().find("memory"), std::string::npos) << doc.ErrorText();
}

TEST(NotebookMalformed, NestingUpToTheBoundIsRead) {
    CTesselyDoc doc;
    std::string bytes = Nested(1000);
    MemorySource source(bytes);
    EXPECT_TRUE(doc.Read(source)) << doc.ErrorText();
}

TEST(NotebookMalformed, EveryTruncationFailsCleanly) {
    for (int version : {1, 2, 3}) {
        std::string bytes = test::WriteNotebookVersion(*test::MakeSampleNotebook(), version);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            CTesselyDoc doc;
            std::string prefix = bytes.substr(0, n);
            MemorySource source(prefix);
            ASSERT_FALSE(doc.Read(source)) << "version " << version << ", " << n << " bytes";
            ASSERT_TRUE(doc.Root()->Children().empty());
        }
    }
}
