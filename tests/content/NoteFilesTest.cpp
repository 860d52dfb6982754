/*
 * Tests how notes reach the disk. The WorkingArea owns per-notebook folders under a private root.
 * SaveNoteToFile writes a note either for display (beside the target, attachments under their
 * keys) or for export (attachments into a "<name>.files" folder, with the page's references
 * rewritten to point there). GetNoteFilePath and ReloadFromFile find a note's working file and
 * read it back. A few free helpers are checked by tables: SafeFileName, EscapeUrlPath and
 * IsSafeToOpen. Page builds an htm note, and Attach stores bytes in the notebook and lists the
 * returned key on the note.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "content/FileNames.h"
#include "content/HtmlText.h"
#include "content/NoteFiles.h"
#include "content/ShellOpen.h"
#include "content/WorkingArea.h"
#include "model/CTesselyDoc.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tessely;
using test::ReadFileBytes;
using test::WriteFileBytes;

namespace {

class NoteFiles : public ::testing::Test {
protected:
    NoteFiles() : area(dir.File("cache/tempfile")) {
        std::string error;
        EXPECT_TRUE(area.Prepare(error)) << error;
    }
    CNote* Page(const std::string& title, const std::string& html) {
        CNote* note = doc.Root()->NewNote(title);
        note->m_strExt = "htm";
        note->m_content.assign(html.begin(), html.end());
        return note;
    }
    // Returns the key the notebook picked. The page HTML refers to that key, as with tslpic.png
    // for pic.png.
    std::string Attach(CNote* note, const std::string& name, const std::string& bytes) {
        std::vector<char> data(bytes.begin(), bytes.end());
        std::string key =
            doc.AddCapturedAttachment(name, "http://example.invalid/" + name, std::move(data));
        note->m_attachments.push_back(key);
        return key;
    }
    test::TempDir dir;
    WorkingArea area;
    CTesselyDoc doc;
};

}  // namespace

// The root is created with mode 0700. Folder names take the first free number: with
// tslNewTSL0_files already present, the notebook gets tslNewTSL1_files. Passing true asks for the
// full path instead of the bare name.
TEST_F(NoteFiles, WorkingAreaIsPrivateAndFoldersCount) {
    struct stat st {};
    ASSERT_EQ(::stat(area.Root().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fs::create_directory(area.Root() + "/tslNewTSL0_files");
    std::string folder = area.GetWorkingFolder(doc, false);
    EXPECT_EQ(folder, "tslNewTSL1_files");
    EXPECT_EQ(area.GetWorkingFolder(doc, true), area.Root() + "/tslNewTSL1_files");

    // A working folder replaced by a link out of the area is refused, not followed.
    CTesselyDoc other;
    fs::create_directory(dir.File("elsewhere"));
    fs::create_directory_symlink(dir.File("elsewhere"), area.Root() + "/tslNewTSL2_files");
    other.m_workingFolderName = "tslNewTSL2_files";
    EXPECT_EQ(area.GetWorkingFolder(other, true), "");

    WriteFileBytes(dir.File("elsewhere/keep"), "x");
    WriteFileBytes(area.Root() + "/other-file", "y");
    // Clearing removes the notebook folder and the symlink itself. It leaves alone the link's
    // target and files the area does not name.
    area.DeleteWorkingFiles();
    EXPECT_TRUE(fs::exists(dir.File("elsewhere/keep")));
    EXPECT_TRUE(fs::exists(area.Root() + "/other-file"));
    EXPECT_FALSE(fs::exists(area.Root() + "/tslNewTSL1_files"));
    // symlink_status looks at the link itself; exists on the plain path would follow it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(area.Root() + "/tslNewTSL2_files")));
}

// Display writes the page bytes unchanged and puts each attachment under its key next to the page.
TEST_F(NoteFiles, DisplayWritesTheWorkingFileOnceWithItsAttachments) {
    CNote* note = Page("p", "<img src=\"tslpic.png\">");
    std::string key = Attach(note, "pic.png", "PNG");
    ASSERT_TRUE(SaveNoteToFile(*note, &area, "", false));
    std::string path = GetNoteFilePath(*note, area);
    EXPECT_EQ(ReadFileBytes(path), "<img src=\"tslpic.png\">");
    EXPECT_EQ(ReadFileBytes(fs::path(path).parent_path() / key), "PNG");
    // A second display finds the files and leaves them as they are.
    WriteFileBytes(path, "changed outside");
    EXPECT_EQ(GetNoteFilePath(*note, area), path);
    // ReloadFromFile brings the outside change back into m_content.
    EXPECT_TRUE(ReloadFromFile(*note, ""));
    EXPECT_EQ(std::string(note->m_content.begin(), note->m_content.end()), "changed outside");

    CNote* other = Page("q", "x");
    // Each note gets its own working file path.
    EXPECT_NE(GetNoteFilePath(*other, area), path);
}

// Text, mht and upper-case HTM notes are written byte for byte. The embedded NUL shows that
// writing does not stop at it.
TEST_F(NoteFiles, OtherTypesAreWrittenByteForByte) {
    for (const char* ext : {"txt", "mht", "HTM"}) {
        CNote* note = doc.Root()->NewNote(ext);
        note->m_strExt = ext;
        note->m_content = {'a', '\0', 'b'};
        std::string target = dir.File(std::string("out.") + ext);
        ASSERT_TRUE(SaveNoteToFile(*note, &area, target, true)) << ext;
        EXPECT_EQ(ReadFileBytes(target), std::string("a\0b", 3));
    }
}

// Only tsl keys inside src and href values get the folder prefix, and the blank in "My Page"
// becomes %20. The bare tslpic.png in the text and the outside link stay as they are.
TEST_F(NoteFiles, ExportRewritesReferencesIntoTheResourceFolder) {
    CNote* note =
        Page("p",
             "<img src=\"tslpic.png\"><p>the tslpic.png. file</p>"
             "<link href='tslstyle.css' rel=stylesheet><a href=\"http://example.invalid/\">x</a>");
    Attach(note, "pic.png", "PNG");
    Attach(note, "style.css", "p{}");
    std::string target = dir.File("My Page.htm");
    ASSERT_TRUE(SaveNoteToFile(*note, nullptr, target, true));
    EXPECT_EQ(ReadFileBytes(target),
              "<img src=\"My%20Page.files/tslpic.png\"><p>the tslpic.png. file</p>"
              "<link href='My%20Page.files/tslstyle.css' rel=stylesheet>"
              "<a href=\"http://example.invalid/\">x</a>");
    EXPECT_EQ(ReadFileBytes(dir.File("My Page.files/tslpic.png")), "PNG");
    EXPECT_EQ(ReadFileBytes(dir.File("My Page.files/tslstyle.css")), "p{}");

    // Without attachments the page is written unchanged beside an empty folder.
    CNote* plain = Page("plain", "<p>hi</p>");
    ASSERT_TRUE(SaveNoteToFile(*plain, nullptr, dir.File("plain.htm"), true));
    EXPECT_EQ(ReadFileBytes(dir.File("plain.htm")), "<p>hi</p>");
    EXPECT_TRUE(fs::is_empty(dir.File("plain.files")));
}

// The written file is still UTF-16LE. Decoding it after its first two bytes gives the rewritten
// page with é intact.
TEST_F(NoteFiles, ExportOfAUtf16PageStaysUtf16) {
    CNote* note = Page("u", "");
    std::string page = Utf8ToUtf16LePage("<img src=\"tslpic.png\">\xC3\xA9");
    note->m_content.assign(page.begin(), page.end());
    Attach(note, "pic.png", "PNG");
    ASSERT_TRUE(SaveNoteToFile(*note, nullptr, dir.File("u.htm"), true));
    std::string written = ReadFileBytes(dir.File("u.htm"));
    ASSERT_TRUE(IsUtf16LePage(written));
    EXPECT_EQ(Utf16LePageToUtf8(std::string_view(written).substr(2)),
              "<img src=\"u.files/tslpic.png\">\xC3\xA9");
}

// Slashes and the NUL become underscores. The bare ".." key ends up as "tsl" on disk.
TEST_F(NoteFiles, UnsafeKeysNeverLeaveTheirFolder) {
    // Keys from old notebooks are kept as they were; on disk they become safe names.
    struct Case {
        std::string key, file;
    } cases[] = {
        {"tsl../../escape.png", "tsl.._.._escape.png"},
        {"..", "tsl"},
        {"tsl/abs/path", "tsl_abs_path"},
        {std::string("tsl\0nul", 7), "tsl_nul"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CTesselyDoc local;
        CNote* note = local.Root()->NewNote("n");
        note->m_strExt = "htm";
        std::string html = "<img src=\"" + c.key + "\">";
        note->m_content.assign(html.begin(), html.end());
        std::vector<char> data = {'D'};
        local.NewAttachment(c.key, "src", &data);
        note->m_attachments = {c.key};
        // Each case gets a fresh output directory, so the file count below sees only this case's
        // writes.
        test::TempDir out;
        fs::create_directory(out.File("sub"));
        ASSERT_TRUE(SaveNoteToFile(*note, nullptr, out.File("sub/page.htm"), true));
        EXPECT_EQ(ReadFileBytes(out.File("sub/page.files/" + c.file)), "D");
        std::size_t files = 0;
        // Exactly two regular files, the page and its one attachment, means nothing landed
        // anywhere else under out.
        for (auto& e : fs::recursive_directory_iterator(out.Path())) files += e.is_regular_file();
        EXPECT_EQ(files, 2u);
    }
}

// The target's parent folders do not exist, so the save fails and fills the error text.
TEST_F(NoteFiles, ExportFailureIsReported) {
    CNote* note = Page("p", "<p>x</p>");
    std::string error;
    EXPECT_FALSE(SaveNoteToFile(*note, nullptr, dir.File("missing/folder/p.htm"), true, &error));
    EXPECT_FALSE(error.empty());
}

// ".", ".." and "" all become "unnamed", and a 300-character name is cut to 200. EscapeUrlPath
// escapes blank, %, #, ? and ':' but keeps the dot.
TEST(SafeNames, Table) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"a/b", "a_b"},
        {"..", "unnamed"},
        {".", "unnamed"},
        {"", "unnamed"},
        {"/etc/passwd", "_etc_passwd"},
        {std::string("a\0b", 3), "a_b"},
        {"tab\there", "tab_here"},
        {std::string(300, 'x'), std::string(200, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
    EXPECT_EQ(EscapeUrlPath("a b%#?.png"), "a%20b%25%23%3F.png");
    EXPECT_EQ(EscapeUrlPath("tslx:y"), "tslx%3Ay");
}

TEST(ShellOpenRules, ProgramsAreNeverOpened) {
    test::TempDir dir;
    WriteFileBytes(dir.File("tool"), "#!/bin/sh\n");
    ::chmod(dir.File("tool").c_str(), 0755);
    WriteFileBytes(dir.File("page.htm"), "<p>");
    // Programs are judged by execute bits or by a .sh or .desktop name, even for a file that does
    // not exist. A javascript: address is refused as well. A URL is judged by its last extension,
    // so a.sh.html is accepted.
    EXPECT_FALSE(IsSafeToOpen(dir.File("tool")));
    EXPECT_FALSE(IsSafeToOpen(dir.File("run.sh")));
    EXPECT_FALSE(IsSafeToOpen("/tmp/x.desktop"));
    EXPECT_FALSE(IsSafeToOpen("javascript:alert(1)"));
    EXPECT_TRUE(IsSafeToOpen(dir.File("page.htm")));
    EXPECT_TRUE(IsSafeToOpen("https://example.invalid/a.sh.html"));
}

TEST_F(NoteFiles, DisplayToARelativeTargetWritesBesideIt) {
    CNote* note = Page("p", "<img src=\"tslpic.png\">");
    Attach(note, "pic.png", "PNG");
    fs::path old = fs::current_path();
    // The working directory is restored before the ASSERT, so a failure cannot leave it changed
    // for later tests.
    fs::current_path(dir.Path());
    bool ok = SaveNoteToFile(*note, &area, "relative.htm", false);
    fs::current_path(old);
    ASSERT_TRUE(ok);
    // The attachment lands beside the relative target, under its key.
    EXPECT_EQ(ReadFileBytes(dir.File("tslpic.png")), "PNG");
    EXPECT_EQ(ReadFileBytes(dir.File("relative.htm")), "<img src=\"tslpic.png\">");
}

TEST_F(NoteFiles, AnOldPagesBaseAddressNoLongerSendsItsFilesToTheWeb) {
    CNote* note =
        Page("based", "<base href=\"http://example.invalid/dir/\"><img src=\"tslpic.png\">");
    Attach(note, "pic.png", "PNG");
    const std::string shown = dir.File("shown.htm");
    ASSERT_TRUE(SaveNoteToFile(*note, &area, shown, false));
    EXPECT_EQ(ReadFileBytes(shown), "<base href=\"\"><img src=\"tslpic.png\">");
    const std::string exported = dir.File("out.htm");
    ASSERT_TRUE(SaveNoteToFile(*note, &area, exported, true));
    EXPECT_EQ(ReadFileBytes(exported), "<base href=\"\"><img src=\"out.files/tslpic.png\">");
}
