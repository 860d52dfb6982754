// What only the program itself shows: its exit code and streams come from the library
// unchanged, bytes pass its real standard input and output untouched, and progress
// appears on a terminal only.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "model/CTesselyDoc.h"

using namespace tessely;
using test::Quote;
using test::ReadFileBytes;
using test::Result;
using test::WriteFileBytes;

namespace {
class CliProcess : public test::Cli {};
}  // namespace

TEST_F(CliProcess, ProgramSaysWhatTheLibrarySays) {
    std::string sample = Sample();
    std::string locked = m_dir.File("locked.tsl");
    {
        auto doc = test::MakeSampleNotebook();
        // Sets an open password, so a dump without a password fails in both runs.
        doc->Protection().SetPassword("pw", CDocProtected::kOpenProtected);
        WriteFileBytes(locked, test::WriteNotebookVersion(*doc, 3));
    }
    // Each case must give the same exit code, output and errors through Run in this process and
    // through the built program.
    const std::vector<std::string> cases[] = {
        {},
        {"--help"},
        {"frobnicate"},
        {"dump", sample},
        {"dump", m_dir.File("missing.tsl")},
        {"dump", locked},
        {"cat", sample, "999"},
        {"search", sample, "first"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "(no arguments)" : args[0] + " " + args.back());
        Result inProcess = Run(args);
        Result program = RunProcess(args);
        EXPECT_EQ(program.code, inProcess.code);
        EXPECT_EQ(program.out, inProcess.out);
        EXPECT_EQ(program.err, inProcess.err);
    }
}

TEST_F(CliProcess, BinaryBytesPassStandardInputAndOutput) {
    std::string book = m_dir.File("book.tsl");
    ASSERT_EQ(RunProcess({"new", book}).code, 0);
    std::string bytes;
    // Makes 200000 bytes stepping by 7 modulo 256, which reaches every byte value, zero and
    // newline included.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 % 256);
    Result added = RunProcess({"add", book, "bin", "--ext", "dat"}, bytes);
    ASSERT_EQ(added.code, 0) << added.err;
    // add prints the ID followed by a newline; dropping the last character leaves the ID.
    Result cat = RunProcess({"cat", book, added.out.substr(0, added.out.size() - 1)});
    EXPECT_EQ(cat.code, 0) << cat.err;
    EXPECT_TRUE(cat.out == bytes) << cat.out.size() << " bytes out of " << bytes.size();
}

TEST_F(CliProcess, OutputThatCannotBeWrittenIsExit2) {
    // Writes to /dev/full fail, so the dump's output cannot be written.
    Result r = RunProcess({"dump", Sample()}, "", "/dev/full");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << r.err;
}

TEST_F(CliProcess, ProgressShowsOnATerminalOnly) {
    WriteFileBytes(m_dir.File("p.html"), "<title>Local</title><img src=\"i.gif\">");
    WriteFileBytes(m_dir.File("i.gif"), "GIF");
    std::string book = m_dir.File("book.tsl");
    ASSERT_EQ(RunProcess({"new", book}).code, 0);

    // Under RunProcess the error stream is a file, not a terminal, so no progress appears.
    Result piped = RunProcess({"capture", book, m_dir.File("p.html")});
    EXPECT_EQ(piped.code, 0);
    EXPECT_EQ(piped.err, "");

    // script(1) gives the program a terminal for all three streams. A fresh notebook:
    // the first one holds the picture already and would fetch nothing.
    std::string fresh = m_dir.File("fresh.tsl");
    ASSERT_EQ(RunProcess({"new", fresh}).code, 0);
    std::string command = "TESSELY_HOME=" + Quote(m_dir.Path()) + " " + Program() + " capture " +
                          Quote(fresh) + " " + Quote(m_dir.File("p.html"));
    // script -q runs quietly, -e returns the command's exit status and -c runs the command. The
    // typescript goes to /dev/null, while what the terminal showed is redirected into the terminal
    // file.
    std::string shell = "script -qec " + Quote(command) + " /dev/null >" +
                        Quote(m_dir.File("terminal")) + " 2>&1 </dev/null";
    ASSERT_EQ(std::system(shell.c_str()), 0);
    std::string shown = ReadFileBytes(m_dir.File("terminal"));
    EXPECT_NE(shown.find("p.html: resource 1 of 1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\033[K"), std::string::npos);
}
