/*
 * Tests SendByMail, which copies a note into a new tslmail folder under the working area and hands
 * the file paths to a MailSender. Pages also bring along their listed attachments. Each test gets
 * a temporary directory, a prepared WorkingArea, a bin folder that becomes the whole PATH, and an
 * empty notebook. FakeXdgEmail puts a shell script named xdg-email on that PATH; the script
 * appends each argument to an args file, which Args reads back, so tests can check the exact
 * command SendWithXdgEmail ran. Other tests pass a recording lambda and never start a program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "content/MailHandOver.h"
#include "content/NoteFiles.h"
#include "content/WorkingArea.h"
#include "model/CTesselyDoc.h"
#include "platform/XdgMail.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tessely;
using test::ReadFileBytes;
using test::WriteFileBytes;

namespace {

// Puts PATH back as it was when the test ends.
class PathGuard {
public:
    // Saves PATH on construction. If PATH was unset, m_old stays empty and the destructor sets
    // PATH to an empty string rather than removing it.
    PathGuard() {
        if (const char* p = std::getenv("PATH")) m_old = p;
    }
    ~PathGuard() { ::setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

class MailHandOver : public ::testing::Test {
protected:
    // The body runs after every member is built, so path has already saved the real PATH before it
    // is replaced. area can use dir because dir is declared before it.
    MailHandOver() : area(dir.File("cache/tempfile")) {
        std::string error;
        EXPECT_TRUE(area.Prepare(error)) << error;
        fs::create_directory(dir.File("bin"));
        ::setenv("PATH", dir.File("bin").c_str(), 1);
    }
    // An xdg-email that writes each argument on a line of its own and exits with code.
    void FakeXdgEmail(int code, unsigned mode = 0755) {
        // The script appends to args, so several sends in one test add up in the same file. A mode
        // without execute bits leaves the file present but not runnable, which the failure table
        // uses.
        std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                             dir.File("args") + "'; done\nexit " + std::to_string(code) + "\n";
        WriteFileBytes(dir.File("bin/xdg-email"), script);
        fs::permissions(dir.File("bin/xdg-email"), static_cast<fs::perms>(mode));
    }
    // The script ends every argument with a newline, so each line read here is one argument.
    std::vector<std::string> Args() {
        std::vector<std::string> lines;
        std::string text = ReadFileBytes(dir.File("args"));
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // The note exists only in the notebook; nothing is written to disk until a send or a display.
    CNote* NewNote(const std::string& title, const std::string& ext, const std::string& content) {
        CNote* note = doc.Root()->NewNote(title);
        note->m_strExt = ext;
        note->m_content.assign(content.begin(), content.end());
        return note;
    }
    // rfind with position 0 is a prefix test: only names starting with tslmail count.
    std::vector<std::string> MailFolders() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(area.Root())) {
            std::string name = e.path().filename().string();
            if (name.rfind("tslmail", 0) == 0) names.push_back(name);
        }
        return names;
    }
    PathGuard path;
    test::TempDir dir;
    WorkingArea area;
    CTesselyDoc doc;
};

}  // namespace

// Each file follows its own --attach. The page is saved under its title: "Plan: Q3?" has its ':'
// and '?' turned into blanks, giving "Plan  Q3 .htm".
TEST_F(MailHandOver, PageGoesFirstUnderItsTitleThenTheListedAttachments) {
    FakeXdgEmail(0);
    CNote* note = NewNote("Plan: Q3?", "htm", "<img src=\"tslb.png\"><img src=\"tsla.png\">");
    std::vector<char> b{'B'}, a{'A'}, up{'U'};
    doc.NewAttachment("tslb.png", "http://example.invalid/b.png", &b);
    doc.NewAttachment("tsla.png", "http://example.invalid/a.png", &a);
    doc.NewAttachment("../up.png", "http://example.invalid/up.png", &up);
    // List order counts, keys the notebook lacks are left out, a hostile key stays inside.
    note->m_attachments = {"tslb.png", "tslgone.png", "tsla.png", "../up.png"};

    ASSERT_TRUE(IsMailAvailable());
    std::string error;
    // Never shown: nothing of it is on disk yet.
    ASSERT_TRUE(note->m_workingFile.empty());
    ASSERT_TRUE(SendByMail(*note, area, SendWithXdgEmail, &error)) << error;

    // In a fresh area the first mail folder is tslmail0, and the script receives absolute paths.
    std::string folder = fs::absolute(area.Root()).string() + "/tslmail0";
    std::vector<std::string> expected;
    for (const char* name : {"Plan  Q3 .htm", "tslb.png", "tsla.png", ".._up.png"}) {
        expected.push_back("--attach");
        expected.push_back(folder + "/" + name);
    }
    EXPECT_EQ(Args(), expected);
    EXPECT_EQ(ReadFileBytes(folder + "/Plan  Q3 .htm"),
              "<img src=\"tslb.png\"><img src=\"tsla.png\">");
    EXPECT_EQ(ReadFileBytes(folder + "/tslb.png"), "B");
    EXPECT_EQ(ReadFileBytes(folder + "/tsla.png"), "A");
    // The "../up.png" key is written as ".._up.png" inside the folder, not one level up.
    EXPECT_EQ(ReadFileBytes(folder + "/.._up.png"), "U");
    // The mail folder is owner-only: rwx for the owner and nothing for group or others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Sending also wrote the note's own working file, which was empty before the send.
    EXPECT_TRUE(fs::exists(note->m_workingFile));
}

// A pdf note goes as one file named like its working file, which has a tsl prefix.
TEST_F(MailHandOver, OtherTypesGoAsTheirWorkingFileEachMailInAFreshFolder) {
    CNote* note = NewNote("Paper", "pdf", "%PDF");
    std::vector<std::vector<std::string>> sent;
    MailSender record = [&](const std::vector<std::string>& files, std::string&) {
        sent.push_back(files);
        return true;
    };
    std::string error;
    ASSERT_TRUE(SendByMail(*note, area, record, &error)) << error;
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 1u);
    std::string name = fs::path(note->m_workingFile).filename().string();
    EXPECT_EQ(name.rfind("tsl", 0), 0u);
    EXPECT_EQ(fs::path(sent[0][0]).filename().string(), name);
    EXPECT_EQ(ReadFileBytes(sent[0][0]), "%PDF");

    // A shown note whose working file was changed outside goes as it is shown.
    WriteFileBytes(note->m_workingFile, "changed outside");
    ASSERT_TRUE(SendByMail(*note, area, record, &error)) << error;
    ASSERT_EQ(sent.size(), 2u);
    // The second send uses a new folder, and the first folder's copy keeps its old bytes.
    EXPECT_NE(fs::path(sent[1][0]).parent_path(), fs::path(sent[0][0]).parent_path());
    EXPECT_EQ(ReadFileBytes(sent[1][0]), "changed outside");
    EXPECT_EQ(ReadFileBytes(sent[0][0]), "%PDF");
}

TEST_F(MailHandOver, LinkNotesSendTheLocalFileTheyLinkTo) {
    WriteFileBytes(dir.File("report.txt"), "report");
    CNote* local = NewNote("Report", "txt", "");
    local->m_storage = CNote::kLink;
    local->m_source = "file://" + dir.File("report.txt");
    CNote* web = NewNote("Web", "pdf", "");
    web->m_storage = CNote::kLink;
    web->m_source = "http://example.invalid/x.pdf";

    std::vector<std::string> sent;
    MailSender record = [&](const std::vector<std::string>& files, std::string&) {
        sent = files;
        return true;
    };
    std::string error;
    ASSERT_TRUE(SendByMail(*local, area, record, &error)) << error;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(fs::path(sent[0]).filename(), "report.txt");
    EXPECT_EQ(ReadFileBytes(sent[0]), "report");

    EXPECT_FALSE(SendByMail(*web, area, record, &error));
    EXPECT_NE(error.find("http://example.invalid/x.pdf"), std::string::npos) << error;
    EXPECT_EQ(MailFolders().size(), 1u);
}

// A missing script and a non-executable script both make IsMailAvailable false and give the same
// not-found text. A script that exits 4 is found, but the send reports its exit status. No case
// leaves a tslmail folder behind.
TEST_F(MailHandOver, FailuresAreReportedAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        int exitCode;  // -1: no xdg-email at all
        unsigned mode;
        bool available;
        const char* error;
    };
    const Case cases[] = {
        {"missing", -1, 0, false, "xdg-email (from xdg-utils) was not found on PATH"},
        {"not executable", 0, 0644, false, "was not found on PATH"},
        {"exits non-zero", 4, 0755, true, "exit status 4"},
    };
    CNote* note = NewNote("n", "htm", "<p>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the script first means each case starts without the previous case's script.
        fs::remove(dir.File("bin/xdg-email"));
        if (c.exitCode >= 0) FakeXdgEmail(c.exitCode, c.mode);
        EXPECT_EQ(IsMailAvailable(), c.available);
        std::string error;
        EXPECT_FALSE(SendByMail(*note, area, SendWithXdgEmail, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(MailFolders().empty());
    }
}
