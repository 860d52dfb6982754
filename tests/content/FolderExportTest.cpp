/*
 * Checks that ExportToFolder and ExportSelection write a note tree to disk as files and folders.
 * Each test builds a CTesselyDoc through the fixture's helpers and exports into a TempDir. It then
 * compares a snapshot of the written tree, taken by Tree, with an expected map from relative paths
 * to contents. The cases cover names that would leave the target or clash with other names, the
 * cutting of over-long names on character boundaries, and failed writes that are reported while
 * the other files are still written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "content/FolderExport.h"
#include "model/CTesselyDoc.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tessely;
using test::ReadFileBytes;
using test::WriteFileBytes;

namespace {

// Walks the string one encoded character at a time. The lead byte's high bits give the length
// (0xxxxxxx one byte, 110xxxxx two, 1110xxxx three, 11110xxx four), and every following byte must
// be 10xxxxxx. This is how a name cut in the middle of a character is caught.
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
        // A length of 0 covers a continuation byte where a lead byte should be. The size check
        // catches a cut sequence: a name ending in a lone C3 gets len 2, but i + 2 runs past the
        // end.
        if (len == 0 || i + len > text.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

// Each test gets a fresh temporary directory and an empty document. The helpers add notes and
// attachments to doc and read back what the export wrote.
class FolderExport : public ::testing::Test {
protected:
    // The body is stored as raw bytes in m_content, so the exported file is expected to hold
    // exactly these bytes.
    CNote* Note(CNoteCata* category, const std::string& title, const std::string& ext,
                const std::string& content) {
        CNote* note = category->NewNote(title);
        note->m_strExt = ext;
        SetText(note, content);
        return note;
    }
    static void SetText(CNote* note, const std::string& text) {
        note->m_content.assign(text.begin(), text.end());
    }
    // Registers the bytes as a captured attachment of doc and links it to the note by the returned
    // key. The tests put that key into an img src, and the expected tree shows the export
    // rewriting it to point into the page's escaped .files folder.
    std::string Attach(CNote* note, const std::string& name, const std::string& bytes) {
        std::string key = doc.AddCapturedAttachment(name, "http://example.invalid/" + name,
                                                    std::vector<char>(bytes.begin(), bytes.end()));
        note->m_attachments.push_back(key);
        return key;
    }
    // Every entry below folder: a file's bytes, or "<dir>" for a folder.
    static std::map<std::string, std::string> Tree(const std::string& folder) {
        std::map<std::string, std::string> tree;
        // Paths are made relative to folder, so keys like "sub/a.htm" compare directly with the
        // expected maps.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            std::string rel = fs::relative(entry.path(), folder).string();
            tree[rel] = entry.is_directory() ? "<dir>" : ReadFileBytes(entry.path());
        }
        return tree;
    }
    test::TempDir dir;
    CTesselyDoc doc;
};

}  // namespace

// Titles that are empty, "..", or hold '/', ':' or '?' must become names inside target, and no two
// entries may share a name. Traced: the empty and ".." titles both become "note", the second
// getting " (2)". "q" clashes with "Q" and becomes "q (2)". "a:b" and "a?b" both map to "a b", but
// "a b.files" is taken by the note with extension files, so they become "a b (2)" and "a b (3)",
// each with its own resource folder, keeping the case of "HTM".
TEST_F(FolderExport, HostileAndClashingNamesStayInsideAndOverwriteNothing) {
    CNoteCata* root = doc.Root();
    Note(root, "", "txt", "empty title");
    Note(root, "..", "txt", "dots");
    Note(root, "Q", "txt", "upper");
    Note(root, "q", "txt", "lower");
    Note(root, "a b", "files", "takes the name of a page's resource folder");
    CNote* colon = Note(root, "a:b", "htm", "");
    std::string one = Attach(colon, "one.png", "ONE");
    SetText(colon, "<img src=\"" + one + "\">");
    CNote* question = Note(root, "a?b", "HTM", "");
    std::string two = Attach(question, "two.png", "TWO");
    SetText(question, "<img src=\"" + two + "\">");
    Note(root, "x/y", "htm", "xy");
    // Categories named "." and ".." both fall back to "category", the second one numbered.
    Note(root->NewChild("."), "dot", "txt", "d");
    Note(root->NewChild(".."), "inner", "txt", "in");
    CNoteCata* sub = root->NewChild("sub");
    Note(sub, "a", "htm", "<p>");
    // The htm page above gets the resource folder "sub/a.files", so this category becomes "a.files
    // (2)".
    Note(sub->NewChild("a.files")->NewChild("deep"), "n", "txt", "nested");
    // This category clashes with the page file "x y.htm". Because a folder has no extension, the
    // number goes after the whole name: "x y.htm (2)".
    Note(root->NewChild("x y.htm"), "c", "txt", "c");

    std::string target = dir.File("out/target");
    fs::create_directories(target);
    // The expected tree shows this file replaced by the page made from "x/y". old.txt, which no
    // note claims, is kept.
    WriteFileBytes(target + "/x y.htm", "left by an earlier export");
    WriteFileBytes(target + "/old.txt", "keep");

    std::string error;
    // ASSERT stops the test on failure and prints the error text the export filled in.
    ASSERT_TRUE(ExportToFolder(*root, target, &error)) << error;
    std::map<std::string, std::string> expected = {
        {"old.txt", "keep"},
        {"note.txt", "empty title"},
        {"note (2).txt", "dots"},
        {"Q.txt", "upper"},
        {"q (2).txt", "lower"},
        {"a b.files", "takes the name of a page's resource folder"},
        {"a b (2).htm", "<img src=\"a%20b%20(2).files/" + one + "\">"},
        {"a b (2).files", "<dir>"},
        {"a b (2).files/" + one, "ONE"},
        {"a b (3).HTM", "<img src=\"a%20b%20(3).files/" + two + "\">"},
        {"a b (3).files", "<dir>"},
        {"a b (3).files/" + two, "TWO"},
        {"x y.htm", "xy"},
        {"x y.files", "<dir>"},
        {"category", "<dir>"},
        {"category/dot.txt", "d"},
        {"category (2)", "<dir>"},
        {"category (2)/inner.txt", "in"},
        {"sub", "<dir>"},
        {"sub/a.htm", "<p>"},
        {"sub/a.files", "<dir>"},
        {"sub/a.files (2)", "<dir>"},
        {"sub/a.files (2)/deep", "<dir>"},
        {"sub/a.files (2)/deep/n.txt", "nested"},
        {"x y.htm (2)", "<dir>"},
        {"x y.htm (2)/c.txt", "c"},
    };
    // Every htm page is expected to get a .files folder, even one with no attachments, such as "x
    // y.files".
    EXPECT_EQ(Tree(target), expected);
    // Nothing beside the target.
    EXPECT_EQ(Tree(dir.File("out")).size(), expected.size() + 1);
}

// Each chosen category becomes its own folder inside target, and each chosen note becomes a file
// beside those folders. The category "Plain" and the note "Plain" do not clash, because one
// becomes the folder "Plain" and the other "Plain.txt".
TEST_F(FolderExport, ASelectionGivesEachCategoryItsOwnFolderAndStaysInside) {
    CNoteCata* root = doc.Root();
    CNoteCata* up = root->NewChild("..");
    Note(up, "inner", "txt", "in");
    CNoteCata* plain = root->NewChild("Plain");
    Note(plain, "p", "txt", "p");
    CNote* loose = Note(root, "Plain", "txt", "a note named like the category");

    // Unlike the first test, the target does not exist beforehand, so the export has to create it.
    std::string target = dir.File("out/target");
    std::string error;
    ASSERT_TRUE(ExportSelection({up, plain, loose}, target, &error)) << error;
    std::map<std::string, std::string> expected = {
        {"category", "<dir>"},
        {"category/inner.txt", "in"},
        {"Plain", "<dir>"},
        {"Plain/p.txt", "p"},
        {"Plain.txt", "a note named like the category"},
    };
    EXPECT_EQ(Tree(target), expected);
    EXPECT_EQ(Tree(dir.File("out")).size(), expected.size() + 1);

    // One category alone fills the chosen folder itself.
    std::string single = dir.File("single");
    // With exactly one category selected, its notes go straight into the target rather than into a
    // "Plain" subfolder.
    ASSERT_TRUE(ExportSelection({plain}, single, &error)) << error;
    EXPECT_EQ(Tree(single), (std::map<std::string, std::string>{{"p.txt", "p"}}));
}

// Two titles sharing a 300-byte prefix exceed the 255-byte limit checked for every name, so both
// must be shortened. The cut must fall on a character boundary, the two pages must still get
// different names, and each page's .files folder must be cut to match.
TEST_F(FolderExport, LongTitlesAreCutButKeepApart) {
    std::string common;
    // Each character is two bytes, so a plain byte cut could land inside one.
    for (int i = 0; i < 150; ++i) common += "\xC3\xA9";  // 300 bytes of "é"
    Note(doc.Root(), common + "1", "htm", "one");
    Note(doc.Root(), common + "2", "htm", "two");
    std::string target = dir.File("long");
    std::string error;
    ASSERT_TRUE(ExportToFolder(*doc.Root(), target, &error)) << error;
    auto tree = Tree(target);
    // Two pages and their two resource folders.
    ASSERT_EQ(tree.size(), 4u);
    std::multiset<std::string> pages;
    for (const auto& [name, content] : tree) {
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(IsUtf8(name)) << "cut inside a character: " << name;
        if (content != "<dir>") {
            pages.insert(content);
            // Dropping the last four bytes, ".htm", leaves the page's stem. The test expects a
            // folder with that same stem plus ".files".
            EXPECT_EQ(tree.count(name.substr(0, name.size() - 4) + ".files"), 1u) << name;
        }
    }
    // A multiset, so the check holds whichever shortened name each page received.
    EXPECT_EQ(pages, (std::multiset<std::string>{"one", "two"}));
}

// Three obstacles are placed in target: a folder where bad.txt would go, a plain file where the
// folder "blocked" would go, and a symlink to an outside folder where "linked" would go. The
// export must return false and name each of those paths in error. It must still write the other
// notes, leave the blocking file untouched, and write nothing through the link.
TEST_F(FolderExport, FailedWritesAreReportedAndTheRestIsWritten) {
    CNoteCata* root = doc.Root();
    Note(root, "bad", "txt", "cannot replace a folder");
    Note(root, "good", "txt", "written");
    Note(root->NewChild("blocked"), "n", "txt", "no folder to go to");
    Note(root->NewChild("linked"), "n", "txt", "must not follow the link");
    Note(root->NewChild("fine"), "n", "txt", "fine");

    std::string target = dir.File("target");
    fs::create_directories(target + "/bad.txt");
    WriteFileBytes(target + "/blocked", "a file");
    fs::create_directory(dir.File("elsewhere"));
    // "elsewhere" lies outside target. Its staying empty proves the export did not follow the
    // link.
    fs::create_directory_symlink(dir.File("elsewhere"), target + "/linked");

    std::string error;
    EXPECT_FALSE(ExportToFolder(*root, target, &error));
    for (const char* name : {"bad.txt", "blocked", "linked"}) {
        EXPECT_NE(error.find(target + "/" + name), std::string::npos) << name << ": " << error;
    }
    EXPECT_EQ(ReadFileBytes(target + "/good.txt"), "written");
    EXPECT_EQ(ReadFileBytes(target + "/fine/n.txt"), "fine");
    EXPECT_EQ(ReadFileBytes(target + "/blocked"), "a file");
    EXPECT_TRUE(fs::is_empty(dir.File("elsewhere")));

    // A target that cannot be a folder fails at once.
    EXPECT_FALSE(ExportToFolder(*root, target + "/blocked/below", &error));
    EXPECT_NE(error.find("blocked/below"), std::string::npos) << error;
}
