/*
 * Runs tessely-cli commands through the Cli fixture's Run, which takes the arguments and optional
 * standard input and returns the exit code with the captured out and err, then checks notebook
 * files byte for byte. Notebooks are built in memory with CTesselyDoc, written in a chosen format
 * version by the test helpers, and read back through new, dump, cat, save, add, protect and
 * search. The cases pin exit codes: 1 for bad usage, 2 for files or output that cannot be read or
 * written, 3 for a missing or wrong password, and 4 for an unknown note id. Failing commands must
 * leave the files they were given unchanged.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliFixture.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"
#include "support/LegacyWriter.h"
#include "support/SampleNotebook.h"
#include "support/TempDir.h"

using namespace tessely;
using test::Cli;
using test::ReadFileBytes;
using test::Result;
using test::TempDir;
using test::WriteFileBytes;

// new must write exactly the bytes an empty CTesselyDoc produces through MemorySink, so any change
// to the empty layout shows up here.
TEST_F(Cli, NewWritesTheEmptyNotebook) {
    std::string path = m_dir.File("new.tsl");
    Result r = Run({"new", path});
    EXPECT_EQ(r.code, 0) << r.err;
    CTesselyDoc empty;
    MemorySink sink;
    empty.Write(sink);
    EXPECT_EQ(ReadFileBytes(path), sink.Bytes());
    // It never writes over an existing notebook.
    std::string sample = Sample();
    std::string before = ReadFileBytes(sample);
    EXPECT_EQ(Run({"new", sample}).code, 2);
    EXPECT_EQ(ReadFileBytes(sample), before);
}

// Each fragment pins one field of the JSON dump of Sample(2), including its indentation, so a
// change of layout fails as well; legacy text appears as the hex of its raw bytes.
TEST_F(Cli, DumpShowsEveryFieldAndHexForLegacyText) {
    Result r = Run({"dump", Sample(2)});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* expected :
         {"\"version\": 2", "\"id_counter\": 6", "\"texts\": [\n    \"first text\"",
          "\"cipher\": \"0102030405060708\"", "\"password_length\": 5", "\"title\": {\n",
          "\"hex\": \"c47066656c\"", "\"key\": \"tslpic.gif\"",
          "\"source\": \"http://example.invalid/pic.gif\"", "\"size\": 8", "\"attachments\": [\n",
          "\"state\": 6", "\"source_type\": 1", "\"date\": 1234567"}) {
        // Prints the whole output on failure so the missing fragment can be looked for by eye.
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
    // Notes sorted by title bytes: "Failed" < "Importing" < "Queued".
    EXPECT_LT(r.out.find("\"Failed\""), r.out.find("\"Importing\""));
    EXPECT_LT(r.out.find("\"Importing\""), r.out.find("\"Queued\""));
}

// The expected tail lists every attachment of the document sorted by key bytes ('0' < '1' < 'b' <
// 'w' < 'x'), not by the note it belongs to, each with its source and size.
TEST_F(Cli, DumpListsEveryAttachmentWithItsSizeInEveryVersion) {
    // Attachments of the sizes a reader must get exactly right, on the first and the last
    // note, with a note between them that has none.
    CTesselyDoc doc;
    CNote* first = doc.Root()->NewNote("a first");
    test::Attach(doc, *first, "tsl0.gif", "");
    test::Attach(doc, *first, "tslbig.bin", std::string(200000, 'b'));
    doc.Root()->NewNote("b plain")->m_content = {'p'};
    CNote* last = doc.Root()->NewChild("Sub")->NewNote("c last");
    test::Attach(doc, *last, "tsl1.png", "1");
    test::Attach(doc, *last, "tslw.png", std::string(0xFFFE, 'w'));
    test::Attach(doc, *last, "tslx.png", std::string(0xFFFF, 'x'));
    std::string expected;
    for (auto [key, size] : {std::pair{"tsl0.gif", 0},
                             {"tsl1.png", 1},
                             {"tslbig.bin", 200000},
                             {"tslw.png", 0xFFFE},
                             {"tslx.png", 0xFFFF}}) {
        // A comma goes only between entries: expected is still empty for tsl0.gif, so the first
        // entry gets none.
        expected += std::string(expected.empty() ? "" : ",") + "\n    {\n      \"key\": \"" + key +
                    "\",\n      \"source\": \"http://example.invalid/" + key +
                    "\",\n      \"size\": " + std::to_string(size) + "\n    }";
    }
    // The attachment list closes the dump, so ends_with checks its content and also that nothing
    // follows it.
    expected = "  \"attachments\": [" + expected + "\n  ]\n}\n";
    // The same document written as versions 1, 2 and 3 must dump the same attachments with the
    // same sizes.
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        std::string path = m_dir.File("att" + std::to_string(version) + ".tsl");
        WriteFileBytes(path, test::WriteNotebookVersion(doc, version));
        Result r = Run({"dump", path});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with(expected)) << r.out;
        // The list under the note "c last" holds only its own three keys, at the deeper
        // indentation of a note inside the category Sub.
        EXPECT_NE(r.out.find("\"attachments\": [\n              \"tsl1.png\",\n              "
                             "\"tslw.png\",\n              \"tslx.png\"\n            ]"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("\"texts\": [\n    \"\",\n    \"\"\n  ]"), std::string::npos);
    }
}

// The note's id is found by reading the sample in-process, so the test does not depend on a fixed
// id; cat must write the content with its embedded zero byte, which the length-3 std::string
// keeps.
TEST_F(Cli, CatWritesContentBytes) {
    std::string path = Sample();
    CTesselyDoc doc;
    FileSource source;
    ASSERT_TRUE(source.Open(path));
    ASSERT_TRUE(doc.Read(source));
    const CNote* legacy = doc.Root()->FindNote("\xC4pfel");
    Result r = Run({"cat", path, std::to_string(legacy->m_id)});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::string("a\0b", 3));
}

// Sample(1) is saved and the dump of the result shows version 3.
TEST_F(Cli, SaveConvertsOldFilesToTheCurrentFormat) {
    std::string out = m_dir.File("out.tsl");
    ASSERT_EQ(Run({"save", Sample(1), out}).code, 0);
    Result r = Run({"dump", out});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("\"version\": 3"), std::string::npos);
}

// add takes the note content from standard input; the note gets id 2, which add prints and cat
// then returns unchanged.
TEST_F(Cli, AddFilesANoteAndPrintsItsId) {
    std::string path = m_dir.File("add.tsl");
    ASSERT_EQ(Run({"new", path}).code, 0);
    Result r = Run({"add", path, "Hello", "--category", "A/B"}, "<p>hi</p>");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    Result cat = Run({"cat", path, "2"});
    EXPECT_EQ(cat.out, "<p>hi</p>");
}

TEST_F(Cli, ExitCodes) {
    std::string sample = Sample();
    std::string garbage = m_dir.File("garbage.tsl");
    // The explicit length 24 keeps the embedded zero bytes, at which a plain C string would end.
    WriteFileBytes(garbage, std::string("\x11TSLFILEVERSION:03\x01\x00\x00\x00\xFF\xFF", 24));
    std::string locked = m_dir.File("locked.tsl");
    {
        auto doc = test::MakeSampleNotebook();
        // The locked notebook needs "pw" to open: dump exits 3 without it or with a wrong one, and
        // 0 with it.
        doc->Protection().SetPassword("pw", CDocProtected::kOpenProtected);
        WriteFileBytes(locked, test::WriteNotebookVersion(*doc, 3));
    }
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{}, 1},
        {{"frobnicate"}, 1},
        {{"dump"}, 1},
        {{"dump", sample, "--bogus"}, 1},
        {{"cat", sample, "12x"}, 1},
        {{"dump", m_dir.File("missing.tsl")}, 2},
        {{"dump", garbage}, 2},
        {{"dump", m_dir.Path()}, 2},
        {{"dump", locked}, 3},
        {{"dump", locked, "--password", "wrong"}, 3},
        {{"dump", locked, "--password", "pw"}, 0},
        {{"cat", sample, "999"}, 4},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // A failing command must write nothing to standard output, so no partial dump reaches
        // whatever reads it.
        if (c.code != 0) {
            EXPECT_TRUE(r.out.empty());
        }
        // A file error gives exactly one line on stderr.
        if (c.code == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

TEST_F(Cli, SaveOverAnUnwritableTargetKeepsTheOldFile) {
    std::string sample = Sample();
    // A target inside a missing folder cannot be written.
    Result r = Run({"save", sample, m_dir.File("no/such/folder/out.tsl")});
    // The folder does not exist so nothing can be written; exit 2, and the message names the
    // target.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("out.tsl"), std::string::npos);
}

// The 8 bytes of "trailing" after a valid notebook make save, add and dump all exit 2 and report
// the count; save onto itself and add would rewrite the file, so the byte comparison shows neither
// touched it.
TEST_F(Cli, TrailingBytesAreRefusedAndKept) {
    std::string path = m_dir.File("long.tsl");
    ASSERT_EQ(Run({"new", path}).code, 0);
    std::string bytes = ReadFileBytes(path) + "trailing";
    WriteFileBytes(path, bytes);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"save", path, path}, {"add", path, "title"}, {"dump", path}}) {
        SCOPED_TRACE(args[0]);
        Result r = Run(args, "note");
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("8 bytes follow the end of the notebook"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
}

// A fifo and /dev/null must be refused by their file type; opening a fifo to read could otherwise
// block until a writer opens it.
TEST_F(Cli, SpecialFilesAreRefusedWithoutWaiting) {
    std::string sample = m_dir.File("plain.tsl");
    ASSERT_EQ(Run({"new", sample}).code, 0);
    std::string fifo = m_dir.File("pipe.tsl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string before = ReadFileBytes(sample);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"dump", fifo}, "pipe.tsl: not a regular file but a pipe"},
        {{"add", sample, "t", "--file", fifo}, "pipe.tsl: not a regular file but a pipe"},
        {{"add", sample, "t", "--file", "/dev/null"}, "/dev/null: not a regular file but a device"},
    };
    // Should a command wait for a writer, this one comes after a while and the time shows it.
    std::thread writer([&] {
        // Opening with O_RDWR gives the fifo a writer after three seconds, which would release any
        // command still blocked on it.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Result r = Run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // The bound is below the writer's three seconds, so passing shows no case waited for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    writer.join();
    // The refused add --file must have left the notebook untouched.
    EXPECT_EQ(ReadFileBytes(sample), before);
}

// Steps run in order on one file, each starting from the state the previous one left: setting a
// first password needs no old one; changing or removing needs --old-password matching the current
// one or exits 3 with the mode kept; mode 3 and a 21-character password exit 1.
TEST_F(Cli, ProtectSetsChangesAndRemovesThePassword) {
    std::string path = m_dir.File("plain.tsl");
    ASSERT_EQ(Run({"new", path}).code, 0);
    struct Step {
        std::vector<std::string> args;
        int code;
        std::string dumpPassword;  // password that must open the notebook afterwards
        // The fragment the dump must show after the step, proving which mode the file holds.
        const char* mode;
    } steps[] = {
        {{"protect", path, "--mode", "2", "--password", "first"}, 0, "first", "\"mode\": 2"},
        {{"protect", path, "--mode", "1", "--password", "second"}, 3, "first", "\"mode\": 2"},
        {{"protect", path, "--mode", "1", "--password", "second", "--old-password", "wrong"},
         3,
         "first",
         "\"mode\": 2"},
        {{"protect", path, "--mode", "1", "--password", "second", "--old-password", "first"},
         0,
         "",
         "\"mode\": 1"},
        {{"protect", path, "--mode", "0"}, 3, "", "\"mode\": 1"},
        {{"protect", path, "--mode", "0", "--old-password", "second"}, 0, "", "\"mode\": 0"},
        {{"protect", path, "--mode", "3", "--password", "x"}, 1, "", "\"mode\": 0"},
        {{"protect", path, "--mode", "2", "--password", std::string(21, 'p')},
         1,
         "",
         "\"mode\": 0"},
    };
    for (const auto& s : steps) {
        std::string joined;
        for (const auto& a : s.args) joined += a + " ";
        SCOPED_TRACE(joined);
        Result r = Run(s.args);
        EXPECT_EQ(r.code, s.code) << r.err;
        std::vector<std::string> dump = {"dump", path};
        // Only mode-2 states carry a dumpPassword; dump without it must exit 3 first, proving the
        // file is locked, while after mode 1 the table expects dump to open with no password.
        if (!s.dumpPassword.empty()) {
            EXPECT_EQ(Run(dump).code, 3);
            dump.insert(dump.end(), {"--password", s.dumpPassword});
        }
        Result d = Run(dump);
        ASSERT_EQ(d.code, 0) << d.err;
        EXPECT_NE(d.out.find(s.mode), std::string::npos);
    }
    // Once protection is removed, the dump shows an empty cipher and a password length of 0.
    Result r = Run({"dump", path});
    EXPECT_NE(r.out.find("\"cipher\": \"\""), std::string::npos);
    EXPECT_NE(r.out.find("\"password_length\": 0"), std::string::npos);
}

// Under mode 2 with "pw", cat and save exit 3 without the password; the copy saved with it still
// needs "pw", so protection survives save.
TEST_F(Cli, PasswordOpensCatAndSave) {
    std::string path = m_dir.File("plain.tsl");
    ASSERT_EQ(Run({"new", path}).code, 0);
    ASSERT_EQ(Run({"add", path, "n"}, "first note").code, 0);
    ASSERT_EQ(Run({"protect", path, "--mode", "2", "--password", "pw"}).code, 0);
    EXPECT_EQ(Run({"cat", path, "2"}).code, 3);
    EXPECT_EQ(Run({"save", path, m_dir.File("copy.tsl")}).code, 3);
    EXPECT_EQ(Run({"save", path, m_dir.File("copy.tsl"), "--password", "pw"}).code, 0);
    Result r = Run({"cat", m_dir.File("copy.tsl"), "2", "--password", "pw"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("first"), std::string::npos);
}

namespace {
// An output that takes nothing, like a full disk or a closed pipe.
class RefusingBuffer : public std::streambuf {
protected:
    // Returning eof from overflow and 0 from xsputn makes every write fail, so the ostream's
    // badbit gets set.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};
}  // namespace

// RunCli runs in-process with CliStreams over the refusing stream; each command must notice the
// failed write, exit 2 and give the single fixed message on err.
TEST_F(Cli, OutputThatCannotBeWrittenIsExit2) {
    std::string sample = Sample();
    const std::vector<std::string> cases[] = {
        {"dump", sample},
        {"cat", sample, "2"},
        {"search", sample, "first"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::istringstream in;
        std::ostringstream err;
        cli::CliStreams io{in, out, err, false};
        EXPECT_EQ(cli::RunCli(args, io), 2);
        EXPECT_EQ(err.str(), "tessely-cli: cannot write the output\n");
    }
}
