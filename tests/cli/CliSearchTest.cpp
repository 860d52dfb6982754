/*
 * Tests the search command on a notebook built in SetUp, with notes in root, A, B and B/Deep,
 * written as file version 3 and also as versions 1 and 2. The tests check case-insensitive
 * matching, the --titles and --remarks field flags, several words, JSON output, usage and file
 * errors, and password protection. Expected text lines are the note's ID, a tab and its title,
 * built by Line from the IDs that Add records under each title. The last test builds its own large
 * notebook to check words split across read pieces and in UTF-16 pages.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "model/ByteIO.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"

using namespace tessely;
using test::Cli;
using test::Result;

namespace {

class CliSearch : public Cli {
protected:
    // root:  "Root page"
    // A:     "Title Fox", "remarked" (fox only in its remark), "\xC4pfel" (legacy title)
    // B:     "Alpha" (no fox), "zeta";  B/Deep: "Deep note"
    // Search skips attachment data while it reads, so the first and the last notes carry
    // attachments of the sizes that matter there: empty, one byte, either side of the
    // long length form, and several times the reader's 64 KiB buffer. Alpha's holds the
    // word, which must not make Alpha a match.
    void SetUp() override {
        CTesselyDoc doc;
        CNoteCata& root = *doc.Root();
        // Root page matches through its content. tsl0.gif and tsl1.gif give the empty and one-byte
        // attachment sizes.
        CNote* first = Add(root, "Root page", "<p>A Fox in the root</p>");
        test::Attach(doc, *first, "tsl0.gif", "");
        test::Attach(doc, *first, "tsl1.gif", "G");
        CNoteCata* a = root.NewChild("A");
        Add(*a, "Title Fox", "<p>nothing here</p>");
        Add(*a, "remarked", "<p>nothing here</p>")->m_remark = "a fox remark";
        // \xC4 is a single legacy byte, not UTF-8. The note matches through fox wrapped in <b>
        // markup.
        Add(*a, "\xC4pfel", "<b>fox</b>");
        CNoteCata* b = root.NewChild("B");
        Add(*b, "zeta", "the FOX");
        CNote* alpha = Add(*b, "Alpha", "no animal");
        test::Attach(doc, *alpha, "tslfox.txt", "a fox");
        CNote* last = Add(*b->NewChild("Deep"), "Deep note", "fOx");
        // 0xFFFE and 0xFFFF lie on either side of the long length form. 200000 bytes is a little
        // over three 64 KiB buffers.
        test::Attach(doc, *last, "tslw.png", std::string(0xFFFE, 'w'));
        test::Attach(doc, *last, "tslx.png", std::string(0xFFFF, 'x'));
        test::Attach(doc, *last, "tslzz.bin", std::string(200000, 'z'));
        test::Attach(doc, *last, "tslzzz.bin", "");
        m_book = m_dir.File("book.tsl");
        test::WriteFileBytes(m_book, test::WriteNotebookVersion(doc, 3));
        // The same doc is written again as versions 1 and 2 for the old-version test.
        for (int version : {1, 2}) {
            m_old[version] = m_dir.File("book" + std::to_string(version) + ".tsl");
            test::WriteFileBytes(m_old[version], test::WriteNotebookVersion(doc, version));
        }
    }

    // m_ids is keyed by title, so titles must be distinct for Line to find the right ID.
    CNote* Add(CNoteCata& category, const std::string& title, const std::string& content) {
        CNote* note = category.NewNote(title);
        note->m_content.assign(content.begin(), content.end());
        m_ids[title] = std::to_string(note->m_id);
        return note;
    }

    std::string Line(const std::string& title) { return m_ids[title] + "\t" + title + "\n"; }

    std::string m_book;
    std::map<int, std::string> m_old;  // the same notebook in file versions 1 and 2
    std::map<std::string, std::string> m_ids;
};

}  // namespace

TEST_F(CliSearch, ListsMatchesCategoryByCategory) {
    // Each category's notes in title byte order come before its sub-categories.
    Result r = Run({"search", m_book, "fox"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Order: root's note, then A's notes by title bytes (T < r < 0xC4), then B's zeta, since Alpha
    // does not match, and last B/Deep.
    EXPECT_EQ(r.out, Line("Root page") + Line("Title Fox") + Line("remarked") + Line("\xC4pfel") +
                         Line("zeta") + Line("Deep note"));
    EXPECT_EQ(r.err, "");
}

TEST_F(CliSearch, OldFileVersionsGiveTheSameMatches) {
    // Old files keep no remarks, and version 1 no IDs: the titles are compared.
    for (const auto& [version, book] : m_old) {
        SCOPED_TRACE(version);
        Result r = Run({"search", book, "fox"});
        EXPECT_EQ(r.code, 0) << r.err;
        std::string titles;
        for (std::size_t at = 0; at < r.out.size();) {
            // Keeps the text after each line's first tab, through its newline, so the comparison
            // ignores the ID field.
            std::size_t tab = r.out.find('\t', at), end = r.out.find('\n', at);
            titles += r.out.substr(tab + 1, end - tab);
            at = end + 1;
        }
        EXPECT_EQ(titles, "Root page\nTitle Fox\n\xC4pfel\nzeta\nDeep note\n");
    }
}

TEST_F(CliSearch, FieldFlagsAndWords) {
    // "zebra;ANIMAL,deep" splits at ';' and ','. A note matching any word is listed: ANIMAL finds
    // Alpha's "no animal", deep finds Deep note, and zebra finds nothing.
    struct Case {
        std::vector<std::string> extra;
        std::string expected;
    } cases[] = {
        {{"FOX", "--titles"}, Line("Title Fox")},
        {{"FOX", "--remarks"}, Line("remarked")},
        {{"fox", "--titles", "--remarks"}, Line("Title Fox") + Line("remarked")},
        {{"zebra;ANIMAL,deep"}, Line("Alpha") + Line("Deep note")},
        {{"zebra"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search", m_book};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(args[2]);
        Result r = Run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST_F(CliSearch, JsonGivesIdTitleAndCategoryPath) {
    // "root" finds Root page and "deep" finds Deep note. The root note's path is empty, and Deep
    // note's is B/Deep.
    Result r = Run({"search", m_book, "root deep", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "[\n"
              "  {\n    \"id\": " +
                  m_ids["Root page"] +
                  ",\n    \"title\": \"Root page\",\n"
                  "    \"path\": \"\"\n  },\n"
                  "  {\n    \"id\": " +
                  m_ids["Deep note"] +
                  ",\n    \"title\": \"Deep note\",\n"
                  "    \"path\": \"B/Deep\"\n  }\n"
                  "]\n");
    // Even with no matches, an empty JSON array is printed.
    Result none = Run({"search", m_book, "zebra", "--json"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, "[]\n");
}

TEST_F(CliSearch, UsageAndFileErrors) {
    // No words, an empty word or an extra argument gives exit 1, and a missing file gives exit 2.
    // No case writes to standard output.
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"search", m_book}, 1},
        {{"search", m_book, ""}, 1},
        {{"search", m_book, "fox", "extra"}, 1},
        {{"search", m_dir.File("missing.tsl"), "fox"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : c.args[1]);
        Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliSearch, ProtectedNotebooks) {
    // Searching changes nothing: a write-protected notebook is searched without a password.
    ASSERT_EQ(Run({"protect", m_book, "--mode", "1", "--password", "pw"}).code, 0);
    EXPECT_EQ(Run({"search", m_book, "deep"}).out, Line("Deep note"));
    // Moving to mode 2 needs --old-password to match the current mode-1 password.
    ASSERT_EQ(
        Run({"protect", m_book, "--mode", "2", "--password", "pw", "--old-password", "pw"}).code,
        0);
    // Mode 2 needs the password to open the notebook: searching without it, or with a wrong one,
    // exits 3.
    EXPECT_EQ(Run({"search", m_book, "deep"}).code, 3);
    EXPECT_EQ(Run({"search", m_book, "deep", "--password", "wrong"}).code, 3);
    Result r = Run({"search", m_book, "deep", "--password", "pw"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Line("Deep note"));
}

TEST_F(Cli, SearchFindsWordsAcrossReadPiecesAndInUtf16Pages) {
    // Pages larger than the pieces the notebook is read in.
    tessely::CTesselyDoc doc;
    for (int i = 0; i < 40; ++i) {
        tessely::CNote* note = doc.Root()->NewNote("n" + std::to_string(i));
        note->m_strExt = "htm";
        std::string page(100000, 'x');
        // Places Straddled at offsets 60000 to 71700 in steps of 300 across the 40 notes.
        page.replace(60000 + 300 * i, 9, "Straddled");
        note->m_content.assign(page.begin(), page.end());
    }
    tessely::CNote* wide = doc.Root()->NewNote("wide");
    wide->m_strExt = "htm";
    // FF FE is the UTF-16 little-endian byte order mark. Each ASCII character is followed by a
    // zero byte.
    std::string utf16 = std::string("\xFF\xFE", 2);
    for (char c : std::string("<p>straddled</p>")) utf16 += {c, '\0'};
    wide->m_content.assign(utf16.begin(), utf16.end());
    std::string book = m_dir.File("big.tsl");
    std::string error;
    ASSERT_TRUE(tessely::AtomicWriteFile(
        book, [&](tessely::ByteSink& s) { doc.Write(s); }, error));
    Result r = Run({"search", book, "STRADDLED"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The 40 large pages plus wide give 41 matching lines. A titles-only search finds none.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 41) << r.out;
    EXPECT_NE(r.out.find("\twide\n"), std::string::npos);
    EXPECT_EQ(Run({"search", book, "straddled", "--titles"}).out, "");
}
