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
    void SetUp() override {
        CTesselyDoc doc;
        CNoteCata& root = *doc.Root();
        Add(root, "Root page", "<p>A Fox in the root</p>");
        CNoteCata* a = root.NewChild("A");
        Add(*a, "Title Fox", "<p>nothing here</p>");
        Add(*a, "remarked", "<p>nothing here</p>")->m_remark = "a fox remark";
        Add(*a, "\xC4pfel", "<b>fox</b>");
        CNoteCata* b = root.NewChild("B");
        Add(*b, "zeta", "the FOX");
        Add(*b, "Alpha", "no animal");
        Add(*b->NewChild("Deep"), "Deep note", "fOx");
        MemorySink sink;
        doc.Write(sink);
        m_book = m_dir.File("book.tsl");
        test::WriteFileBytes(m_book, sink.Bytes());
    }

    CNote* Add(CNoteCata& category, const std::string& title, const std::string& content) {
        CNote* note = category.NewNote(title);
        note->m_content.assign(content.begin(), content.end());
        m_ids[title] = std::to_string(note->m_id);
        return note;
    }

    std::string Line(const std::string& title) { return m_ids[title] + "\t" + title + "\n"; }

    std::string m_book;
    std::map<std::string, std::string> m_ids;
};

}  // namespace

TEST_F(CliSearch, ListsMatchesCategoryByCategory) {
    // Each category's notes in title byte order come before its sub-categories.
    Result r = Run({"search", m_book, "fox"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Line("Root page") + Line("Title Fox") + Line("remarked") + Line("\xC4pfel") +
                         Line("zeta") + Line("Deep note"));
    EXPECT_EQ(r.err, "");
}

TEST_F(CliSearch, FieldFlagsAndWords) {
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
    Result none = Run({"search", m_book, "zebra", "--json"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, "[]\n");
}

TEST_F(CliSearch, UsageAndFileErrors) {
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
    ASSERT_EQ(
        Run({"protect", m_book, "--mode", "2", "--password", "pw", "--old-password", "pw"}).code,
        0);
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
        page.replace(60000 + 300 * i, 9, "Straddled");
        note->m_content.assign(page.begin(), page.end());
    }
    tessely::CNote* wide = doc.Root()->NewNote("wide");
    wide->m_strExt = "htm";
    std::string utf16 = std::string("\xFF\xFE", 2);
    for (char c : std::string("<p>straddled</p>")) utf16 += {c, '\0'};
    wide->m_content.assign(utf16.begin(), utf16.end());
    std::string book = m_dir.File("big.tsl");
    std::string error;
    ASSERT_TRUE(tessely::AtomicWriteFile(
        book, [&](tessely::ByteSink& s) { doc.Write(s); }, error));
    Result r = Run({"search", book, "STRADDLED"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 41) << r.out;
    EXPECT_NE(r.out.find("\twide\n"), std::string::npos);
    EXPECT_EQ(Run({"search", book, "straddled", "--titles"}).out, "");
}
