#pragma once
// Runs the built tessely-cli with its own TESSELY_HOME and captures what it says.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/CAppOption.h"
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

class Cli : public ::testing::Test {
protected:
    Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        // Options and caches of the run stay in the test's own folder.
        std::string cmd = "TESSELY_HOME=" + Quote(m_dir.Path()) + " " +
                          Quote(std::string(TESSELY_BUILD_DIR) + "/tessely-cli");
        for (const auto& a : args) cmd += " " + Quote(a);
        WriteFileBytes(m_dir.File("stdin"), input);
        cmd += " <" + Quote(m_dir.File("stdin")) + " >" + Quote(m_dir.File("stdout")) + " 2>" +
               Quote(m_dir.File("stderr"));
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(m_dir.File("stdout")),
                ReadFileBytes(m_dir.File("stderr"))};
    }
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
};

}  // namespace tessely::test
