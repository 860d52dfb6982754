// Commands that make categories from --category stop at the depth a notebook can hold:
// one level more would leave a notebook that no longer opens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"

using namespace tessely;
using test::ReadFileBytes;
using test::Result;

namespace {

class CliCategoryDepth : public test::Cli {};

std::string PathOf(int levels) {
    std::string path = "c";
    for (int i = 1; i < levels; ++i) path += "/c";
    return path;
}

}  // namespace

TEST_F(CliCategoryDepth, AtTheLimitWorksAndOnePastChangesNothing) {
    std::string page = m_dir.File("page.html");
    test::WriteFileBytes(page, "<title>P</title>");
    std::string book = m_dir.File("book.tsl");
    ASSERT_EQ(Run({"new", book}).code, 0);
    for (const char* command : {"add", "capture", "import"}) {
        SCOPED_TRACE(command);
        std::string second = command == std::string("add") ? "t" : page;
        std::string before = ReadFileBytes(book);
        Result past = Run({command, book, second, "--category", PathOf(kMaxCategoryDepth + 1)});
        EXPECT_EQ(past.code, 1);
        EXPECT_EQ(past.out, "");
        EXPECT_NE(past.err.find("at most 1000 levels"), std::string::npos) << past.err;
        EXPECT_TRUE(ReadFileBytes(book) == before);

        Result at = Run({command, book, second, "--category", PathOf(kMaxCategoryDepth)});
        EXPECT_EQ(at.code, 0) << at.err;
        Result dump = Run({"dump", book});
        EXPECT_EQ(dump.code, 0) << dump.err;
    }
    // All three filed their note in the one deepest category.
    CTesselyDoc doc;
    FileSource source;
    ASSERT_TRUE(source.Open(book));
    ASSERT_TRUE(doc.Read(source)) << doc.ErrorText();
    CNoteCata* deepest = FindCategory(*doc.Root(), PathOf(kMaxCategoryDepth));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->CountNotes(), 3u);
}
