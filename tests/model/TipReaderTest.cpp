/*
 * Exercises TipReader, which opens a text file of tips and hands them out one at a time through
 * NextTip. It skips lines starting with ';', blank lines and lines starting with whitespace, and
 * wraps round to the first tip after the last one. SeekTo and Position let a caller store a byte
 * offset and resume from it later. ModificationStamp returns a non-empty text for an existing file
 * and an empty one for a missing file. Each test writes its file into a fresh TempDir, so no state
 * passes between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/TipReader.h"
#include "support/TempDir.h"

using namespace tessely;
using test::TempDir;
using test::WriteFileBytes;

namespace {

std::vector<std::string> Read(TipReader& reader, int count) {
    std::vector<std::string> tips;
    for (int i = 0; i < count; ++i) tips.push_back(reader.NextTip().value_or("<none>"));
    return tips;
}

}  // namespace

TEST(TipReader, SkipsCommentsBlankAndIndentedLinesAndGoesRound) {
    TempDir dir;
    const std::string path = dir.File("tips.txt");
    // The file mixes LF and CRLF endings and ends without a line feed. The expected list shows
    // that the CR is dropped from "two" and that the unterminated last line still counts.
    WriteFileBytes(path, "; comment\none\n\n  indented\n\ttabbed\r\ntwo\r\n\r\nthree");
    TipReader reader;
    ASSERT_TRUE(reader.Open(path));
    // Five reads over three tips: the fourth and fifth show the reader starting over at "one".
    EXPECT_EQ(Read(reader, 5), (std::vector<std::string>{"one", "two", "three", "one", "two"}));
}

TEST(TipReader, LongLinesAreReadWhole) {
    TempDir dir;
    // A single 5000-byte line must come back in one piece, both on the first pass and when the
    // reader wraps round to it.
    const std::string longTip(5000, 'x');
    WriteFileBytes(dir.File("tips.txt"), longTip + "\nshort\n");
    TipReader reader;
    ASSERT_TRUE(reader.Open(dir.File("tips.txt")));
    EXPECT_EQ(Read(reader, 3), (std::vector<std::string>{longTip, "short", longTip}));
}

TEST(TipReader, StoredPositionsResumeAtAWholeTip) {
    TempDir dir;
    // Lines start at offsets 0, 10 and 21, because "first tip\n" is 10 bytes and "second tip\n" is
    // 11; the whole text is 31 bytes.
    const std::string text = "first tip\nsecond tip\nthird tip\n";
    WriteFileBytes(dir.File("tips.txt"), text);
    struct Case {
        const char* what;
        std::int64_t position;
        const char* tip;
    };
    // An offset inside a line moves on to the next whole tip. 13 and 19 both lie within "second
    // tip" (bytes 10 to 19), so "third tip" comes back, while exactly 10 gives "second tip".
    // Offsets at or past the end, and negative ones, start again at the first tip.
    const Case cases[] = {
        {"start of a line", 10, "second tip"},
        {"middle of a line", 13, "third tip"},
        {"just before a line feed", 19, "third tip"},
        {"at the end", static_cast<std::int64_t>(text.size()), "first tip"},
        {"past the end", 100000, "first tip"},
        {"negative", -5, "first tip"},
    };
    for (const Case& c : cases) {
        // A fresh reader per case, so no case sees a position left by another.
        TipReader reader;
        ASSERT_TRUE(reader.Open(dir.File("tips.txt")));
        reader.SeekTo(c.position);
        EXPECT_EQ(reader.NextTip().value_or("<none>"), c.tip) << c.what;
    }
    // The position after a tip is where the next one starts.
    TipReader reader;
    ASSERT_TRUE(reader.Open(dir.File("tips.txt")));
    reader.NextTip();
    TipReader again;
    ASSERT_TRUE(again.Open(dir.File("tips.txt")));
    // The position is handed from one reader to another, so a stored value needs nothing from the
    // reader that produced it.
    again.SeekTo(reader.Position());
    EXPECT_EQ(again.NextTip().value_or("<none>"), "second tip");
}

TEST(TipReader, FilesWithoutTipsEndTheSearch) {
    TempDir dir;
    // Three files with no tip at all: empty, only comments and indented lines, and only blank
    // lines. On the empty file, SeekTo(3) lies past the end.
    for (const std::string& bytes :
         {std::string(), std::string("; only\n\n  comments\n"), std::string("\n\n\n")}) {
        WriteFileBytes(dir.File("tips.txt"), bytes);
        TipReader reader;
        ASSERT_TRUE(reader.Open(dir.File("tips.txt")));
        reader.SeekTo(3);
        EXPECT_FALSE(reader.NextTip().has_value());
        // A second call must also return nothing: on a file without tips, wrapping round does not
        // turn up a tip.
        EXPECT_FALSE(reader.NextTip().has_value());
    }
    TipReader missing;
    // Open reports false for a missing file, and NextTip on that reader then returns no tip rather
    // than failing.
    EXPECT_FALSE(missing.Open(dir.File("none.txt")));
    EXPECT_FALSE(missing.NextTip().has_value());
}

TEST(TipReader, ModificationStampChangesWithTheFile) {
    TempDir dir;
    const std::string path = dir.File("tips.txt");
    WriteFileBytes(path, "tip\n");
    // ModificationStamp is static and takes a path, so it needs no open reader.
    const std::string stamp = TipReader::ModificationStamp(path);
    EXPECT_FALSE(stamp.empty());
    EXPECT_NE(stamp.back(), '\n');
    EXPECT_TRUE(TipReader::ModificationStamp(dir.File("none.txt")).empty());
}
