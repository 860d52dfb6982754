/*
 * Checks that FindOrCreateCategory and CategoryPathFits agree on how deep a slash-separated path
 * may go, counted from where it starts. It also checks that a notebook built to that depth
 * survives a write and read. Each case first builds `below` levels of "start" categories under the
 * root, then asks both functions about the path beneath that point. A refused path must create
 * nothing. An accepted one is written to a MemorySink and read into a fresh document, whose tree
 * height must match.
 */
#include <gtest/gtest.h>

#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"

using namespace tessely;

namespace {

// Joins `levels` copies of name with slashes and no leading slash: PathOf(3) is "c/c/c", and
// PathOf(0) is empty.
std::string PathOf(int levels, const std::string& name = "c") {
    std::string path;
    for (int i = 0; i < levels; ++i) path += (i ? "/" : "") + name;
    return path;
}

// Counts the levels below a category by recursion: a leaf gives 0, and a category whose only child
// is a leaf gives 1.
int Height(const CNoteCata& category) {
    int height = 0;
    for (const auto& [name, child] : category.Children())
        height = std::max(height, 1 + Height(*child));
    return height;
}

}  // namespace

TEST(CategoryPath, MakesCategoriesAsDeepAsTheReaderTakesAndNoDeeper) {
    struct Case {
        const char* what;
        int below;  // levels the path starts at
        std::string path;
        bool fits;
    };
    const Case cases[] = {
        {"the limit from the root", 0, PathOf(kMaxCategoryDepth), true},
        {"one past it", 0, PathOf(kMaxCategoryDepth + 1), false},
        {"empty names do not count", 0, "//" + PathOf(kMaxCategoryDepth) + "//", true},
        {"the limit from a category", 10, PathOf(kMaxCategoryDepth - 10), true},
        {"one past it from a category", 10, PathOf(kMaxCategoryDepth - 9), false},
        {"the root itself", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTesselyDoc doc;
        doc.OnNewDocument();
        CNoteCata* from = FindOrCreateCategory(*doc.Root(), PathOf(c.below, "start"));
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(CategoryPathFits(*from, c.path), c.fits);
        CNoteCata* made = FindOrCreateCategory(*from, c.path);
        EXPECT_EQ(made != nullptr, c.fits);
        if (!c.fits) {
            EXPECT_TRUE(from->Children().empty()) << "a refused path makes nothing";
            continue;
        }
        // What was made can be written and read back.
        MemorySink sink;
        doc.Write(sink);
        CTesselyDoc again;
        MemorySource source(sink.Bytes());
        ASSERT_TRUE(again.Read(source)) << again.ErrorText();
        EXPECT_EQ(Height(*again.Root()), Height(*doc.Root()));
    }
}
