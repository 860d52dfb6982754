/*
 * Tests InstanceSocket, which names the socket after the effective user id plus, when TESSELY_HOME
 * is set, a hash of the cleaned data folder path. It also chooses a private runtime folder for the
 * socket and fills sockaddr_un addresses. ScopedEnv changes an environment variable for one scope.
 * The fixture gives each test a fresh temporary folder, and TearDown restores the owner's rights
 * to it before removing it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/InstanceSocket.h"

using tessely::InstanceSocket;

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is saved before Set runs. A variable that was unset is put back as unset,
    // since m_old then stays empty.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        Set(value);
    }
    ~ScopedEnv() { Set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    // Points at the caller's string, which is a literal in every use here.
    const char* m_name;
    std::optional<std::string> m_old;
};

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    // lstat makes a symbolic link report its own mode rather than its target's; a missing path
    // gives 0.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class InstanceSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessely-socket-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // Giving the owner full rights first lets remove_all enter the folder even if a test left
        // it with fewer.
        fs::permissions(m_dir, fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }
    fs::path m_dir;
};

struct HashCase {
    const char* home;
    const char* suffix;  // what the first versions of the rule gave
};

// Both sides of the socket must derive the same name from the same data folder, including
// senders built before this code: these suffixes are what those computed.
TEST_F(InstanceSocketTest, NameCarriesTheHashOfTheCleanedDataFolder) {
    // Without TESSELY_HOME the name is only the prefix and the user id, with no hash suffix.
    const std::string uid = "tessely-" + std::to_string(::geteuid());
    {
        const ScopedEnv home("TESSELY_HOME", std::nullopt);
        EXPECT_EQ(InstanceSocket::SocketName(), uid);
    }
    // Paths that clean to the same folder share a suffix: a trailing slash, a doubled slash or "."
    // makes no difference, and ".." removes the part before it. "/.." and "/a/b/../../.." share a
    // suffix that differs from the one for "/", so a ".." at the root is kept, and "//a" matches
    // "/a/b/..".
    const HashCase cases[] = {
        {"/a/b", "a51458f8"},          {"/a/b/", "a51458f8"},
        {"/a//b", "a51458f8"},         {"/a/./b", "a51458f8"},
        {"/a/../b", "25c8e1f6"},       {"//a", "2256c6ac"},
        {"/a/b/..", "2256c6ac"},       {"/", "42099b4a"},
        {"/a/b/../..", "42099b4a"},    {"/..", "56b05807"},
        {"/a/b/../../..", "56b05807"}, {"/../a", "752b411f"},
        {"/a/.b/..c/", "34bd6c19"},    {"/a/\xC3\xA9", "2c242728"},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.home);
        const ScopedEnv home("TESSELY_HOME", c.home);
        EXPECT_EQ(InstanceSocket::SocketName(), uid + "-" + c.suffix);
    }

    // A relative folder counts from the current one.
    const fs::path saved = fs::current_path();
    // The current folder moves to /tmp so that the relative cases clean against a known base, and
    // it is restored afterwards.
    fs::current_path("/tmp");
    for (const HashCase& c : {HashCase{"rel/x", "93cf53f6"}, HashCase{"../x", "629e2b1d"}}) {
        SCOPED_TRACE(c.home);
        const ScopedEnv home("TESSELY_HOME", c.home);
        EXPECT_EQ(InstanceSocket::SocketName(), uid + "-" + c.suffix);
    }
    fs::current_path(saved);
}

TEST_F(InstanceSocketTest, DefaultSocketIsPrivatePerDataFolder) {
    const fs::path runtime = m_dir / "run";
    ASSERT_TRUE(fs::create_directory(runtime));
    // replace sets exactly owner rwx, the mode the runtime folder needs in order to be used.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.string());
    const ScopedEnv home("TESSELY_HOME", (m_dir / "home").string());

    const std::string own = InstanceSocket::DefaultSocketPath();
    EXPECT_EQ(fs::path(own).parent_path(), runtime);
    EXPECT_EQ(fs::path(own).filename(), InstanceSocket::SocketName());
    {
        const ScopedEnv other("TESSELY_HOME", (m_dir / "other-home").string());
        // A different data folder gives a different socket path in the same runtime folder, so
        // instances with separate data do not share a socket.
        EXPECT_NE(InstanceSocket::DefaultSocketPath(), own);
    }
    EXPECT_EQ(InstanceSocket::DefaultSocketPath(), own);

    // A runtime folder that others may enter is not used.
    fs::permissions(runtime, fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    // Once others may read and enter the runtime folder, the path falls back to a per-user folder
    // under /tmp with mode 0700.
    const fs::path fallback = fs::path(InstanceSocket::DefaultSocketPath()).parent_path();
    EXPECT_EQ(fallback, "/tmp/tessely-" + std::to_string(::geteuid()));
    EXPECT_EQ(ModeOf(fallback) & 0777, mode_t{0700});
}

TEST_F(InstanceSocketTest, RuntimeFolderTooDeepForASocketIsRefused) {
    fs::path runtime = m_dir;
    // Keeps adding parts until the folder alone is at least kMaxPathBytes long, so no socket name
    // can follow it.
    while (runtime.string().size() < InstanceSocket::kMaxPathBytes) {
        runtime /= "deeper";
    }
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.string());
    std::string error;
    // An empty string with error filled in comes back instead of a path that would not fit.
    EXPECT_EQ(InstanceSocket::DefaultSocketPath(&error), "");
    EXPECT_NE(error.find("bytes a socket address holds"), std::string::npos) << error;
}

TEST_F(InstanceSocketTest, AddressHoldsTheWholePathOrNothing) {
    sockaddr_un address{};
    // The longest accepted path is kMaxPathBytes bytes, and reading sun_path back as a C string
    // shows a NUL follows it.
    const std::string longest = "/" + std::string(InstanceSocket::kMaxPathBytes - 1, 's');
    ASSERT_TRUE(InstanceSocket::MakeAddress(longest, address));
    EXPECT_EQ(std::string(address.sun_path), longest);
    EXPECT_EQ(address.sun_family, AF_UNIX);

    // A path one byte too long, an empty path and a path with an embedded NUL are each refused
    // with an error text.
    for (const std::string& bad : {longest + "s", std::string(), std::string("/a\0b", 4)}) {
        std::string error;
        EXPECT_FALSE(InstanceSocket::MakeAddress(bad, address, &error));
        EXPECT_FALSE(error.empty());
    }
}

// setup names what is placed at the path before EnsurePrivateFolder runs: nothing, a folder with
// mode 0755, a link to such a folder, or a regular file.
struct FolderCase {
    const char* name;
    const char* setup;
    bool accepted;
};

TEST_F(InstanceSocketTest, PrivateFolder) {
    const FolderCase cases[] = {
        {"created", "none", true},
        {"open folder tightened", "folder-0755", true},
        {"symbolic link refused", "link", false},
        {"file refused", "file", false},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_dir / c.name;
        const fs::path elsewhere = m_dir / (std::string(c.name) + "-elsewhere");
        const std::string setup = c.setup;
        if (setup == "folder-0755") {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        } else if (setup == "link") {
            ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
            fs::create_directory_symlink(elsewhere, path);
        } else if (setup == "file") {
            ASSERT_EQ(::close(::creat(path.c_str(), 0644)), 0);
        }
        std::string error;
        EXPECT_EQ(InstanceSocket::EnsurePrivateFolder(path, &error), c.accepted);
        // Accepted cases end as a real folder with mode 0700, including the existing 0755 folder,
        // which gets tightened.
        if (c.accepted) {
            EXPECT_TRUE(S_ISDIR(ModeOf(path)));
            EXPECT_EQ(ModeOf(path) & 0777, mode_t{0700});
        } else {
            EXPECT_FALSE(error.empty());
            if (setup == "link") {
                // The link's target keeps mode 0755, so the refusal changed nothing through the
                // link.
                EXPECT_EQ(ModeOf(elsewhere) & 0777, mode_t{0755});
            }
        }
    }
}

}  // namespace
