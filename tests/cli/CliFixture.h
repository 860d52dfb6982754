#pragma once
// Runs tessely-cli commands with their own TESSELY_HOME and captures what they say:
// in this process through the library, or as the built program where the process
// itself matters.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/RunCli.h"
#include "model/CAppOption.h"
#include "model/CTesselyDoc.h"
#include "support/LegacyWriter.h"
#include "support/SampleNotebook.h"
#include "support/TempDir.h"

namespace tessely::test {

struct Result {
    int code;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Files a stored attachment holding data under key for the note.
inline void Attach(CTesselyDoc& doc, CNote& note, const std::string& key, const std::string& data) {
    std::vector<char> bytes(data.begin(), data.end());
    doc.NewAttachment(key, "http://example.invalid/" + key, &bytes);
    note.m_attachments.push_back(key);
}

class Cli : public ::testing::Test {
protected:
    // Options and caches of the commands stay in the test's own folder.
    Cli() {
        if (const char* home = std::getenv("TESSELY_HOME")) m_oldHome = home;
        ::setenv("TESSELY_HOME", m_dir.Path().c_str(), 1);
    }
    ~Cli() override {
        if (m_oldHome) {
            ::setenv("TESSELY_HOME", m_oldHome->c_str(), 1);
        } else {
            ::unsetenv("TESSELY_HOME");
        }
    }

    Result Run(const std::vector<std::string>& args, const std::string& input = "",
               bool terminal = false) {
        std::istringstream in(input);
        std::ostringstream out, err;
        cli::CliStreams io{in, out, err, terminal};
        int code = cli::RunCli(args, io);
        return {code, out.str(), err.str()};
    }
    // The built program, its standard output going to stdoutPath when one is given.
    Result RunProcess(const std::vector<std::string>& args, const std::string& input = "",
                      const std::string& stdoutPath = "") {
        std::string cmd = "TESSELY_HOME=" + Quote(m_dir.Path()) + " " + Program();
        for (const auto& a : args) cmd += " " + Quote(a);
        WriteFileBytes(m_dir.File("stdin"), input);
        std::string out = stdoutPath.empty() ? m_dir.File("stdout") : stdoutPath;
        WriteFileBytes(m_dir.File("stdout"), "");
        cmd += " <" + Quote(m_dir.File("stdin")) + " >" + Quote(out) + " 2>" +
               Quote(m_dir.File("stderr"));
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(m_dir.File("stdout")),
                ReadFileBytes(m_dir.File("stderr"))};
    }
    static std::string Program() { return Quote(std::string(TESSELY_BUILD_DIR) + "/tessely-cli"); }

    std::string Sample(int version = 3) {
        std::string path = m_dir.File("sample" + std::to_string(version) + ".tsl");
        WriteFileBytes(path, test::WriteNotebookVersion(*test::MakeSampleNotebook(), version));
        return path;
    }
    // Few, quick attempts for pages that are meant to fail.
    void UseQuickRetries() {
        CAppOption options;
        options.m_connection.m_attemptCount = 2;
        std::string error;
        ASSERT_TRUE(options.Save(m_dir.Path(), error)) << error;
    }
    TempDir m_dir;
    std::optional<std::string> m_oldHome;
};

}  // namespace tessely::test
