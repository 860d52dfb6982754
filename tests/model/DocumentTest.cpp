/*
 * Tests the notebook document end to end in a temporary folder. It covers titles and the modified
 * flag, opening with extension and password checks, the lock that keeps other writers out,
 * noticing another program's changes before saving, and atomic saves that survive an error or a
 * killed process. It also covers attachment keys and the close and properties flows. The fixture
 * connects the document to a recording message sink and fake views, so tests can read back which
 * messages were shown, with what arguments, and which view events fired. Answers queued in the
 * sink are the replies returned to the document's questions. Notebooks saved through SaveSample
 * hold five notes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "model/ArchiveError.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"
#include "model/NotebookLock.h"
#include "model/NotebookProperties.h"
#include "support/Fakes.h"
#include "support/SampleNotebook.h"
#include "support/TempDir.h"

using namespace tessely;
using test::ReadFileBytes;

namespace {

class Document : public ::testing::Test {
protected:
    // One FakeViews object serves as tree view, list view and window, so all their events land in
    // a single ordered list.
    Document() {
        doc.SetMessageSink(&messages);
        doc.SetTreeView(&views);
        doc.SetListView(&views);
        doc.SetWindow(&views);
    }
    // Saves a freshly made sample notebook in the temporary folder and returns its full path. A
    // failed save is reported by EXPECT but does not stop the test.
    std::string SaveSample(const std::string& name) {
        auto sample = test::MakeSampleNotebook();
        std::string path = dir.File(name);
        EXPECT_TRUE(sample->OnSaveDocument(path));
        return path;
    }
    test::TempDir dir;
    test::RecordingMessages messages;
    test::FakeViews views;
    CTesselyDoc doc;
};

class FixedPassword : public PasswordPrompt {
public:
    explicit FixedPassword(std::string pw) : m_pw(std::move(pw)) {}
    // Records the file name it was asked about and opens only when the fixed password matches.
    // Returning false makes the open fail.
    bool AskToOpen(CDocProtected& p, const std::string& name) override {
        asked.push_back(name);
        return p.CheckPassword(m_pw);
    }
    std::vector<std::string> asked;

private:
    std::string m_pw;
};

}  // namespace

TEST_F(Document, TitleFollowsPathAndModifiedFlag) {
    // A document with no file is titled "NewTSL". Setting the modified flag appends " *" and
    // pushes the new title to the views.
    EXPECT_EQ(doc.Title(), "NewTSL");
    doc.SetModifiedFlag(true);
    EXPECT_EQ(doc.Title(), "NewTSL *");
    EXPECT_EQ(views.titles.back(), "NewTSL *");
    // Saving titles the document by its file name without the extension and clears the modified
    // flag. The first view event recorded is "store".
    ASSERT_TRUE(doc.OnSaveDocument(dir.File("Notes.tsl")));
    EXPECT_EQ(doc.Title(), "Notes");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(views.events.front(), "store");

    // A dot in a folder name is not taken as an extension: "a.b/notes" gives the title "notes".
    std::filesystem::create_directory(dir.File("a.b"));
    ASSERT_TRUE(doc.OnSaveDocument(dir.File("a.b/notes")));
    EXPECT_EQ(doc.Title(), "notes");
}

TEST_F(Document, WriteProtectionKeepsTheNotebookUnmodified) {
    // Write protection turns SetModifiedFlag(true) into a no-op, and no title change reaches the
    // views. MarkModifiedAlways(true) overrides this, and clearing the flag still works.
    doc.Protection().SetPassword("pw", CDocProtected::kWriteProtected);
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.Title(), "NewTSL");
    EXPECT_TRUE(views.titles.empty());
    doc.MarkModifiedAlways(true);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(Document, OpenChecksExtensionAndPassword) {
    // The extension check ignores case, so ".TSL" opens and the sample's five notes come back.
    std::string path = SaveSample("Upper.TSL");
    EXPECT_TRUE(doc.OnOpenDocument(path, nullptr));
    EXPECT_EQ(doc.Title(), "Upper");
    EXPECT_EQ(doc.Root()->CountNotes(), 5u);

    std::filesystem::copy_file(path, dir.File("notes.txt"));
    CTesselyDoc other;
    other.SetMessageSink(&messages);
    EXPECT_FALSE(other.OnOpenDocument(dir.File("notes.txt"), nullptr));
    EXPECT_EQ(messages.shown.back(), msg::kWrongExtension);
    // A notebook that cannot be opened is named with the reason.
    EXPECT_FALSE(other.OnOpenDocument(dir.File("missing.tsl"), nullptr));
    EXPECT_EQ(messages.shown.back(), msg::kOpenFailed);
    // The two arguments are the full path and the system's reason text, which here contains "No
    // such file".
    ASSERT_EQ(messages.lastArgs.size(), 2u);
    EXPECT_EQ(messages.lastArgs[0], dir.File("missing.tsl"));
    EXPECT_NE(messages.lastArgs[1].find("No such file"), std::string::npos) << messages.lastArgs[1];

    {
        auto sample = test::MakeSampleNotebook();
        sample->Protection().SetPassword("pw", CDocProtected::kOpenProtected);
        ASSERT_TRUE(sample->OnSaveDocument(dir.File("locked.tsl")));
    }
    // A wrong password and a null prompt both fail, and the failed open leaves the document empty.
    // Only the right password loads the five notes.
    FixedPassword wrong("nope"), right("pw");
    EXPECT_FALSE(other.OnOpenDocument(dir.File("locked.tsl"), &wrong));
    EXPECT_EQ(other.Root()->CountNotes(), 0u);
    EXPECT_FALSE(other.OnOpenDocument(dir.File("locked.tsl"), nullptr));
    EXPECT_TRUE(other.OnOpenDocument(dir.File("locked.tsl"), &right));
    EXPECT_EQ(other.Root()->CountNotes(), 5u);
    EXPECT_EQ(right.asked, std::vector<std::string>{"locked.tsl"}) << "the prompt names the file";
}

// While a notebook is open, no other Tessely window or tessely-cli writes it.
TEST_F(Document, AnOpenNotebookKeepsOtherWritersOut) {
    std::string path = SaveSample("shared.tsl");
    std::string other = SaveSample("other.tsl");
    // Opening takes the notebook's lock. `before` records the file's bytes so the test can show
    // nothing later writes them.
    ASSERT_TRUE(doc.OnOpenDocument(path, nullptr));
    const std::string before = ReadFileBytes(path);

    CTesselyDoc second;
    test::RecordingMessages secondMessages;
    second.SetMessageSink(&secondMessages);
    // A second document on the same path is refused with kNotebookInUse, naming only the file and
    // not its folder.
    EXPECT_FALSE(second.OnOpenDocument(path, nullptr));
    ASSERT_FALSE(secondMessages.shown.empty());
    EXPECT_EQ(secondMessages.shown.back(), msg::kNotebookInUse);
    EXPECT_EQ(secondMessages.lastArgs, std::vector<std::string>{"shared.tsl"});
    // Nor may another notebook be saved over it.
    ASSERT_TRUE(second.OnOpenDocument(other, nullptr));
    // Saving another notebook over the locked path fails and leaves the bytes unchanged. A
    // NotebookLock with zero wait reports kBusy at once.
    EXPECT_FALSE(second.OnSaveDocument(path));
    EXPECT_EQ(ReadFileBytes(path), before);
    NotebookLock cli;
    std::string error;
    EXPECT_EQ(cli.Acquire(path, std::chrono::milliseconds(0), error), NotebookLock::Result::kBusy);

    // Saving under another name moves the lock there; the first file is free again.
    ASSERT_TRUE(doc.OnSaveDocument(dir.File("renamed.tsl")));
    EXPECT_TRUE(doc.OnSaveDocument(dir.File("renamed.tsl"))) << "its own lock is no obstacle";
    EXPECT_TRUE(second.OnOpenDocument(path, nullptr));
    // The lock now sits on renamed.tsl, so a zero-wait attempt on that file is busy.
    EXPECT_EQ(cli.Acquire(dir.File("renamed.tsl"), std::chrono::milliseconds(0), error),
              NotebookLock::Result::kBusy);
}

namespace {
// Another program's save: a sync tool renames a new file over the notebook, an editor
// writes it in place.
void ReplaceByRename(const std::string& path, const std::string& bytes) {
    // The rename makes the path name a new file, while RewriteInPlace keeps the same file and
    // changes only its contents. The save check must catch both.
    test::WriteFileBytes(path + ".other", bytes);
    std::filesystem::rename(path + ".other", path);
}
void RewriteInPlace(const std::string& path, const std::string& bytes) {
    test::WriteFileBytes(path, bytes);
}
}  // namespace

TEST_F(Document, ASaveNeverSilentlyOverwritesAnotherProgramsVersion) {
    struct Case {
        void (*change)(const std::string&, const std::string&);
        MessageAnswer answer;
        bool saved;
    };
    // Cancel and Reload leave their bytes on disk and report no save. Overwrite writes over them.
    // SaveAs writes to window.savePath and leaves their version at the old path.
    const Case cases[] = {
        {ReplaceByRename, MessageAnswer::Cancel, false},
        {RewriteInPlace, MessageAnswer::Cancel, false},
        {ReplaceByRename, MessageAnswer::Overwrite, true},
        {RewriteInPlace, MessageAnswer::Overwrite, true},
        {ReplaceByRename, MessageAnswer::Reload, false},
        {ReplaceByRename, MessageAnswer::SaveAs, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Each case uses its own file, changed0.tsl onwards, so one case's lock and disk state
        // never meet the next.
        const std::string path = SaveSample("changed" + std::to_string(n++) + ".tsl");
        CTesselyDoc notebook;
        test::RecordingMessages asked;
        test::FakeViews window;
        notebook.SetMessageSink(&asked);
        notebook.SetWindow(&window);
        window.savePath = path + ".saved-as.tsl";
        ASSERT_TRUE(notebook.OnOpenDocument(path, nullptr));
        EXPECT_FALSE(notebook.ChangedOnDisk());
        notebook.MarkModifiedAlways();
        // After its own save the document asks nothing and TakeDiskChangeToOffer stays false, so
        // its record of the file follows its own writes.
        ASSERT_TRUE(notebook.OnSaveDocument(path)) << "its own version is saved over unasked";
        EXPECT_TRUE(asked.shown.empty());
        EXPECT_FALSE(notebook.TakeDiskChangeToOffer());

        // Appending text makes their version differ from the saved bytes in both content and size.
        const std::string theirs = ReadFileBytes(path) + "their change";
        c.change(path, theirs);
        EXPECT_TRUE(notebook.ChangedOnDisk());
        EXPECT_TRUE(notebook.TakeDiskChangeToOffer());
        EXPECT_FALSE(notebook.TakeDiskChangeToOffer()) << "each version is offered once";

        asked.answers = {c.answer};
        notebook.MarkModifiedAlways();
        EXPECT_EQ(notebook.OnSaveDocument(path), c.saved);
        // Exactly one question, kChangedOnDiskSave, naming the file by the part after its last
        // '/'.
        ASSERT_EQ(asked.shown, std::vector<int>{msg::kChangedOnDiskSave});
        EXPECT_EQ(asked.lastArgs, std::vector<std::string>{path.substr(path.rfind('/') + 1)});
        // Only Overwrite replaces their bytes, and only Reload ends with a "reload" view event.
        // The modified flag stays set exactly when nothing was saved.
        EXPECT_EQ(ReadFileBytes(path) == theirs, c.answer != MessageAnswer::Overwrite);
        EXPECT_EQ(window.events.back() == "reload", c.answer == MessageAnswer::Reload);
        if (c.answer == MessageAnswer::SaveAs) {
            EXPECT_EQ(notebook.PathName(), window.savePath);
            EXPECT_TRUE(std::filesystem::exists(window.savePath));
        }
        EXPECT_EQ(notebook.IsModified(), !c.saved);
    }
}

TEST_F(Document, FailedSaveLeavesTheOldFileWhole) {
    std::string path = SaveSample("keep.tsl");
    std::string before = ReadFileBytes(path);
    std::string error;
    // A disk that fills half-way: the writer fails after some bytes.
    bool ok = AtomicWriteFile(
        path,
        [](ByteSink& sink) {
            sink.Write("partial", 7);
            throw IoError("No space left on device");
        },
        error);
    // The failure comes back as false, with the exception's text in `error`, and the target keeps
    // its old bytes.
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("No space left"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(path), before);
    // No temporary file is left behind (the writers' lock file stays, by design).
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        std::string name = entry.path().filename();
        EXPECT_TRUE(name == "keep.tsl" || name == "keep.tsl.lock") << name;
    }

    // A target that cannot be replaced (a folder of that name) fails, naming it and why.
    std::filesystem::create_directory(dir.File("folder.tsl"));
    EXPECT_FALSE(doc.OnSaveDocument(dir.File("folder.tsl")));
    EXPECT_EQ(messages.shown.back(), msg::kSaveFailed);
    ASSERT_EQ(messages.lastArgs.size(), 2u);
    EXPECT_EQ(messages.lastArgs[0], dir.File("folder.tsl"));
    EXPECT_FALSE(messages.lastArgs[1].empty());
    // A missing parent folder also makes the save fail.
    EXPECT_FALSE(doc.OnSaveDocument(dir.File("no/such/folder.tsl")));

    // Root bypasses permission checks, so this case runs only for other users. With write access
    // to the folder removed, the save fails and the old bytes stay.
    if (::geteuid() != 0) {
        std::filesystem::permissions(
            dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(doc.OnSaveDocument(path));
        EXPECT_EQ(ReadFileBytes(path), before);
    }
}

TEST_F(Document, KilledSaveNeverCorruptsTheNotebook) {
    std::string path = SaveSample("killed.tsl");
    std::string before = ReadFileBytes(path);
    // The child process makes the save and kills itself after writing 100000 bytes, so the write
    // stops without any cleanup code running.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        AtomicWriteFile(
            path,
            [](ByteSink& sink) {
                std::string half(100000, 'x');
                sink.Write(half.data(), half.size());
                ::raise(SIGKILL);
            },
            error);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms the child died by a signal rather than finishing. The file must still hold the old
    // bytes and still open.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFileBytes(path), before);
    CTesselyDoc again;
    EXPECT_TRUE(again.OnOpenDocument(path, nullptr));
}

TEST_F(Document, AttachmentKeysAreSafeAndUnique) {
    struct Case {
        std::string name, key;
    } cases[] = {
        {"C:\\pics\\tslpic.gif", "tslpic.gif"},
        {"D:\\other\\pic.gif", "tsl-1pic.gif"},
        {"/home/u/pic.gif", "tsl-2pic.gif"},
        {"a\r\nb.png", "tslab.png"},
        {"x/../../etc/passwd", "tslpasswd"},
        {"dir\\sub/..", "tsl.."},
        {std::string("nul\0byte.css", 12), "tslnulbyte.css"},
        {"", "tsl"},
        {"-rf", "tsl-rf"},
        {std::string(500, 'a') + ".html", "tsl" + std::string(100, 'a') + ".html"},
        {"page." + std::string(40, 'e'), "tslpage." + std::string(40, 'e')},
        // Keys are page references too: nothing a URL would read as query or fragment.
        {"img.php?id=1", "tslimg.php_id=1"},
        {"a b#c%20.png", "tsla_b_c_20.png"},
        {"c:x\"y'<z>.gif", "tslc_x_y__z_.gif"},
    };
    std::vector<char> data = {'x'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A key is "tsl" plus the name after its last '/' or '\\'. A repeated base name gets "-1",
        // then "-2", after the prefix. \r, \n and NUL are dropped, and '?', '#', '%', space, ':',
        // quotes and angle brackets become '_'. A 500-character stem is cut to 100 characters and
        // keeps its extension, while a long extension on a short stem stays whole.
        std::string key = doc.MakeAttachmentKey(c.name);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(key.find('/'), std::string::npos);
        EXPECT_EQ(key.find('\0'), std::string::npos);
        // Registering each key makes the next case see it as taken, which is what produces the
        // numbered keys.
        doc.NewAttachment(key, c.name, &data);
    }
    // Multi-byte text is never cut inside a character.
    std::string accented;
    // 60 two-byte characters make 120 bytes. The key keeps the first 100 bytes, exactly 50 whole
    // characters, followed by the extension.
    for (int i = 0; i < 60; ++i) accented += "\xC3\xA9";
    std::string key = doc.MakeAttachmentKey(accented + ".png");
    EXPECT_EQ(key, "tsl" + accented.substr(0, 100) + ".png");
}

TEST_F(Document, CapturedAttachmentsAreFiledOncePerSource) {
    // The same name from a different source gets a numbered key. The same source again returns the
    // first key and keeps the first data, '1', not '3'.
    std::string a = doc.AddCapturedAttachment("pic.png", "http://a.invalid/pic.png", {'1'});
    std::string b = doc.AddCapturedAttachment("pic.png", "http://b.invalid/pic.png", {'2'});
    std::string again = doc.AddCapturedAttachment("pic.png", "http://a.invalid/pic.png", {'3'});
    EXPECT_EQ(a, "tslpic.png");
    EXPECT_EQ(b, "tsl-1pic.png");
    EXPECT_EQ(again, a);
    EXPECT_EQ(doc.FindAttachment(a)->m_data, std::vector<char>{'1'});
    EXPECT_EQ(doc.KeyForSource("http://b.invalid/pic.png"), b);
}

TEST_F(Document, PurgeDropsUnusedAttachments) {
    std::vector<char> data = {'x'};
    CNote* note = doc.Root()->NewNote("n");
    std::string used = doc.MakeAttachmentKey("used.png");
    doc.NewAttachment(used, "http://example.invalid/used.png", &data);
    std::string unused = doc.MakeAttachmentKey("unused.png");
    doc.NewAttachment(unused, "http://example.invalid/unused.png", &data);
    // Only `used` is referenced by a note. Purging drops the other attachment, marks the document
    // modified and forgets its source URL.
    note->m_attachments = {used};
    doc.SetModifiedFlag(false);
    doc.PurgeAttachments();
    EXPECT_EQ(doc.Attachments().size(), 1u);
    EXPECT_NE(doc.FindAttachment(used), nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.KeyForSource("http://example.invalid/unused.png"));
    EXPECT_EQ(doc.KeyForSource("http://example.invalid/used.png"), used);
}

TEST_F(Document, DeleteItemTellsTheViews) {
    CNoteCata* c = doc.Root()->NewChild("c");
    CNote* n = c->NewNote("n");
    c->NewNote("m");
    // Deleting a note sends three view events in order. Deleting the category then reports its
    // removal, its row, and its remaining note m.
    doc.DeleteItem(n);
    EXPECT_EQ(views.events, (std::vector<std::string>{"drop+h n", "row n", "drop n"}));
    EXPECT_TRUE(doc.IsModified());
    views.events.clear();
    doc.DeleteItem(c);
    EXPECT_EQ(views.events, (std::vector<std::string>{"remove-cat c", "row c", "drop m"}));
    EXPECT_EQ(doc.Root()->CountNotes(), 0u);
}

TEST_F(Document, CloseWaitsForRunningImportsToBeCounted) {
    CNote* queued = doc.Root()->NewNote("q");
    queued->SetImportState(CNote::kQueued);
    doc.ImportList().push_back(queued);
    // Marks one import as running, so CanCloseFrame sees work in progress.
    doc.m_runningImports = 1;
    // What a running import has captured so far is not purged while it runs.
    std::string captured =
        doc.AddCapturedAttachment("a.png", "http://example.invalid/a.png", {'a'});
    messages.answers = {MessageAnswer::No};
    // Answering No keeps the window open and leaves both the queued note and the captured
    // attachment alone.
    EXPECT_FALSE(doc.CanCloseFrame());
    EXPECT_NE(doc.FindAttachment(captured), nullptr);
    EXPECT_EQ(queued->GetImportState(), CNote::kQueued);
    messages.answers = {MessageAnswer::Yes};
    // Yes still refuses to close while an import runs, but moves the queued note to kScheduled.
    EXPECT_FALSE(doc.CanCloseFrame());
    EXPECT_EQ(queued->GetImportState(), CNote::kScheduled);
    doc.m_runningImports = 0;  // the end message has been handled: the note has its picture
    queued->m_attachments = {captured};
    doc.SetModifiedFlag(false);
    // With nothing running and no changes, the close succeeds. The attachment survives because a
    // note now references it.
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_NE(doc.FindAttachment(captured), nullptr);
}

TEST_F(Document, CloseAsksToSaveChanges) {
    doc.Root()->NewNote("n");
    doc.SetModifiedFlag(true);
    // Cancel stops the close. Yes without a savePath fails because no file name has been chosen.
    // With a savePath, the notebook is saved there and the close goes ahead. The prompt names the
    // document by its title.
    messages.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(doc.CanCloseFrame());
    messages.answers = {MessageAnswer::Yes};
    EXPECT_FALSE(doc.CanCloseFrame());  // no file yet and no path chosen
    views.savePath = dir.File("chosen.tsl");
    messages.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_TRUE(std::filesystem::exists(views.savePath));
    EXPECT_EQ(messages.lastArgs, std::vector<std::string>{"NewTSL"});
}

TEST_F(Document, NotebookPropertiesShowTheFileAndChangeTheTexts) {
    NotebookProperties fresh = ReadNotebookProperties(doc);
    EXPECT_FALSE(fresh.hasFile);
    EXPECT_TRUE(fresh.editable);
    doc.Root()->NewChild("c")->NewNote("n");
    ASSERT_TRUE(doc.OnSaveDocument(dir.File("p.tsl")));
    NotebookProperties p = ReadNotebookProperties(doc);
    EXPECT_TRUE(p.hasFile);
    EXPECT_EQ(p.noteCount, 1u);
    // The size is in thousands of bytes with integer division, so 2500 bytes give 2.
    EXPECT_EQ(p.sizeKb, std::filesystem::file_size(dir.File("p.tsl")) / 1000);
    EXPECT_GT(p.modified, 0);
    EXPECT_GT(p.created, 0);
    // Applying the texts succeeds while the notebook is editable, and marks the document modified.
    EXPECT_TRUE(ApplyNotebookProperties(doc, "one", "two"));
    EXPECT_EQ(doc.m_text1, "one");
    EXPECT_TRUE(doc.IsModified());

    // Write protection makes the properties read-only: ApplyNotebookProperties refuses, and
    // m_text1 keeps "one".
    doc.Protection().SetPassword("pw", CDocProtected::kWriteProtected);
    EXPECT_FALSE(ReadNotebookProperties(doc).editable);
    EXPECT_FALSE(ApplyNotebookProperties(doc, "x", "y"));
    EXPECT_EQ(doc.m_text1, "one");
}
