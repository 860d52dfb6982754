/*
 * Tests export by category path and the mail command against a small version-3 notebook built in
 * the fixture. The notebook holds a top note, a note in category 12, and an htm page with one gif
 * attachment under a/b. Mail is checked through a shell script named xdg-email, placed in the
 * test's bin folder. The script appends each argument it receives to the args file and exits with
 * a chosen code. PATH is replaced for these runs and restored in the fixture's destructor.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "cli/CliFixture.h"
#include "model/CTesselyDoc.h"

using namespace tessely;
using test::Cli;
using test::ReadFileBytes;
using test::Result;
using test::WriteFileBytes;

namespace fs = std::filesystem;

namespace {

class CliExportMail : public Cli {
protected:
    CliExportMail() {
        // Keeps PATH so the destructor can put it back after FakeXdgEmail or MailFailures have
        // replaced it.
        if (const char* p = std::getenv("PATH")) m_oldPath = p;
        CTesselyDoc doc;
        CNote* top = doc.Root()->NewNote("top");
        top->m_strExt = "txt";
        top->m_content = {'t'};
        CNote* n = doc.Root()->NewChild("12")->NewNote("n");
        n->m_strExt = "txt";
        n->m_content = {'n'};
        // The colon in this title is expected to become a space in exported names, which gives
        // "Page  one" with two spaces.
        CNote* page = doc.Root()->NewChild("a")->NewChild("b")->NewNote("Page: one");
        page->m_strExt = "htm";
        page->m_content = {'<', 'p', '>'};
        std::vector<char> gif{'G', 'I', 'F'};
        doc.NewAttachment("tslpic.gif", "http://example.invalid/pic.gif", &gif);
        page->m_attachments = {"tslpic.gif"};
        m_pageId = std::to_string(page->m_id);
        m_book = m_dir.File("book.tsl");
        WriteFileBytes(m_book, test::WriteNotebookVersion(doc, 3));
        fs::create_directory(m_dir.File("bin"));
    }
    ~CliExportMail() override { ::setenv("PATH", m_oldPath.c_str(), 1); }

    static std::set<std::string> Entries(const std::string& folder) {
        std::set<std::string> names;
        // Collects only the names directly in the folder, in a set, so the order they are read in
        // does not matter.
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
        return names;
    }
    // The tessely-cli run sees only the test's own bin folder on PATH.
    void FakeXdgEmail(int code) {
        // Each argument goes on its own line in args. The expected text in the mail test therefore
        // alternates --attach and a path.
        WriteFileBytes(m_dir.File("bin/xdg-email"),
                       "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                           m_dir.File("args") + "'; done\nexit " + std::to_string(code) + "\n");
        // owner_all includes the owner's execute right, so the script can be run.
        fs::permissions(m_dir.File("bin/xdg-email"), fs::perms::owner_all);
        ::setenv("PATH", m_dir.File("bin").c_str(), 1);
    }

    std::string m_oldPath;
    std::string m_book;
    std::string m_pageId;
};

}  // namespace

TEST_F(CliExportMail, ExportFindsTheCategoryByPath) {
    // Leading, doubled or trailing slashes name the same category as a/b. A path of "/" alone
    // exports the root: its note as a file and its sub-categories as folders.
    struct Case {
        std::string path;
        std::set<std::string> entries;
    } cases[] = {
        {"a/b", {"Page  one.htm", "Page  one.files"}},
        {"/12", {"n.txt"}},  // the leading "/" makes a category of a number
        {"/a//b/", {"Page  one.htm", "Page  one.files"}},
        {"/", {"top.txt", "12", "a"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Missing folders on the way are made.
        std::string out = m_dir.File("out" + std::to_string(i++) + "/new/dir");
        Result r = Run({"export", m_book, c.path, out});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Entries(out), c.entries);
    }
    // The root export, case four in out3, wrote the page with its content under a/b.
    EXPECT_EQ(ReadFileBytes(m_dir.File("out3/new/dir/a/b/Page  one.htm")), "<p>");

    Result missing = Run({"export", m_book, "a/nope", m_dir.File("none")});
    EXPECT_EQ(missing.code, 4);
    EXPECT_NE(missing.err.find("a/nope"), std::string::npos) << missing.err;
    // An unknown path exits 4 and names the path in the error, and no output folder is created. An
    // empty path is a usage error.
    EXPECT_FALSE(fs::exists(m_dir.File("none")));
    EXPECT_EQ(Run({"export", m_book, "", m_dir.File("none")}).code, 1);
}

TEST_F(CliExportMail, ExportWriteFailureIsExit2AndTheRestIsWritten) {
    std::string out = m_dir.File("out");
    // A folder named top.txt blocks the top note's file. Export still writes 12/n.txt, exits 2 and
    // names the blocked path.
    fs::create_directories(out + "/top.txt");
    Result r = Run({"export", m_book, "/", out});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(out + "/top.txt"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(out + "/12/n.txt"), "n");
}

TEST_F(CliExportMail, MailHandsThePageAndItsAttachmentsToXdgEmail) {
    FakeXdgEmail(0);
    Result r = Run({"mail", m_book, m_pageId});
    ASSERT_EQ(r.code, 0) << r.err;
    // The page is copied to tempfile/tslmail0 inside the test's TESSELY_HOME. It is handed over
    // first, then each attachment, each one after --attach.
    std::string folder = m_dir.File("tempfile/tslmail0");
    EXPECT_EQ(ReadFileBytes(m_dir.File("args")),
              "--attach\n" + folder + "/Page  one.htm\n--attach\n" + folder + "/tslpic.gif\n");
    EXPECT_EQ(ReadFileBytes(folder + "/Page  one.htm"), "<p>");
    EXPECT_EQ(ReadFileBytes(folder + "/tslpic.gif"), "GIF");
}

TEST_F(CliExportMail, MailFailures) {
    struct Case {
        const char* what;
        int script;  // -1: no xdg-email
        std::string id;
        int code;
        const char* error;
    } cases[] = {
        {"unknown note", 0, "999", 4, "999"},
        {"no xdg-email", -1, m_pageId, 2, "xdg-email"},
        {"xdg-email fails", 3, m_pageId, 2, "exit status 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a script. The no-xdg-email case then finds nothing on a PATH
        // that holds only bin.
        fs::remove(m_dir.File("bin/xdg-email"));
        if (c.script >= 0) {
            FakeXdgEmail(c.script);
        } else {
            ::setenv("PATH", m_dir.File("bin").c_str(), 1);
        }
        Result r = Run({"mail", m_book, c.id});
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}
