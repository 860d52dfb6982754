// install-browser-integration and uninstall-browser-integration with HOME in a test folder.

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "cli/BrowserIntegration.h"
#include "cli/CliFixture.h"

namespace tessely::test {
namespace {

namespace fs = std::filesystem;
using cli::BrowserIntegration;

// Each test runs with HOME pointed at a fresh folder inside the test directory, and
// XDG_CONFIG_HOME unset, so only that folder is written.
class BrowserIntegrationTest : public Cli {
protected:
    BrowserIntegrationTest() {
        // Only variables that were set are saved; HOME is unset first in the destructor, so a HOME
        // that was not set stays unset.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            if (const char* value = std::getenv(name)) m_saved.emplace_back(name, value);
        }
        // A folder name with a space checks that the paths are written and removed with it intact.
        m_home = m_dir.File("home dir");
        fs::create_directories(m_home);
        ::setenv("HOME", m_home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        m_host = m_dir.File("bin/tessely-native-host");
        fs::create_directories(m_dir.File("bin"));
        // The fake host is a shell script made executable, so it counts as a program.
        WriteFileBytes(m_host, "#!/bin/sh\n");
        ::chmod(m_host.c_str(), 0755);
    }
    ~BrowserIntegrationTest() override {
        ::unsetenv("HOME");
        for (const auto& [name, value] : m_saved) ::setenv(name.c_str(), value.c_str(), 1);
    }

    // Every file and folder under HOME, as paths relative to it.
    std::set<std::string> Tree() const {
        // Paths relative to HOME let two snapshots be compared as whole layouts with ==.
        std::set<std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(m_home)) {
            tree.insert(fs::relative(entry.path(), m_home).string());
        }
        return tree;
    }

    std::vector<std::pair<std::string, std::string>> m_saved;
    std::string m_home;
    std::string m_host;
};

// Manifest places relative to HOME, one file per place.
const char* const kChromium = ".config/chromium/NativeMessagingHosts/tessely.native_host.json";
const char* const kChrome = ".config/google-chrome/NativeMessagingHosts/tessely.native_host.json";
const char* const kFirefox = ".mozilla/native-messaging-hosts/tessely.native_host.json";

TEST_F(BrowserIntegrationTest, InstallWritesTheManifestsAndUninstallTakesExactlyThemAway) {
    // What the user had before: a Chromium profile with another host, a Firefox folder.
    fs::create_directories(m_home + "/.config/chromium/NativeMessagingHosts");
    WriteFileBytes(m_home + "/.config/chromium/NativeMessagingHosts/other.json", "{}");
    fs::create_directories(m_home + "/.mozilla");
    // The snapshot is taken after the user's own files exist, so uninstall must leave exactly
    // them.
    const std::set<std::string> before = Tree();

    // Reached through a link: the manifests name the real program.
    fs::create_symlink(m_host, m_dir.File("link"));
    // Given the link, the manifests must still name m_host, the file the link points to.
    Result r = Run({"install-browser-integration", "--host", m_dir.File("link")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Load unpacked"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/extension"), std::string::npos) << r.out;
    for (const char* file : {kChromium, kChrome, kFirefox}) {
        SCOPED_TRACE(file);
        const std::string text = ReadFileBytes(m_home + "/" + file);
        EXPECT_NE(text.find("\"path\": \"" + m_host + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"type\": \"stdio\""), std::string::npos);
        EXPECT_TRUE(BrowserIntegration::IsOurManifest(text));
        // The kFirefox manifest lists allowed_extensions and has no chrome-extension origin; the
        // other two have the origin and no list.
        const bool firefox = std::string(file) == kFirefox;
        EXPECT_EQ(
            text.find("chrome-extension://omlhombppdbhdpegedgeemckdkfalkcj/") != std::string::npos,
            !firefox);
        EXPECT_EQ(text.find("\"allowed_extensions\": [\n    \"tessely-capture@tessely.invalid\""
                            "\n  ]") != std::string::npos,
                  firefox);
    }
    // Installing again changes nothing that uninstall would then miss.
    ASSERT_EQ(Run({"install-browser-integration", "--host", m_host}).code, 0);

    r = Run({"uninstall-browser-integration"});
    ASSERT_EQ(r.code, 0) << r.err;
    // After uninstall, HOME matches the earlier snapshot exactly, and the record file in the test
    // folder is gone.
    EXPECT_EQ(Tree(), before);
    EXPECT_FALSE(fs::exists(m_dir.File(BrowserIntegration::kRecordName)));
}

TEST_F(BrowserIntegrationTest, UninstallLeavesWhatIsNotOurs) {
    ASSERT_EQ(Run({"install-browser-integration", "--host", m_host}).code, 0);
    // The user replaced one manifest by another program's and put a file beside another.
    WriteFileBytes(m_home + "/" + kChrome, "{\"name\": \"tessely.native_host\", \"path\": \"/x\"}");
    WriteFileBytes(m_home + "/.mozilla/native-messaging-hosts/mine.json", "{}");

    const Result r = Run({"uninstall-browser-integration"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(m_home + "/" + kChromium));
    // The chromium folders made by install go too, as nothing else is in them.
    EXPECT_FALSE(fs::exists(m_home + "/.config/chromium"));
    EXPECT_TRUE(fs::exists(m_home + "/" + kChrome));
    EXPECT_FALSE(fs::exists(m_home + "/" + kFirefox));
    EXPECT_TRUE(fs::exists(m_home + "/.mozilla/native-messaging-hosts/mine.json"));

    // Without a record, the manifests at their usual places still go.
    ASSERT_EQ(Run({"install-browser-integration", "--host", m_host}).code, 0);
    // With the record removed, uninstall still finds the manifests at their usual places.
    fs::remove(m_dir.File(BrowserIntegration::kRecordName));
    ASSERT_EQ(Run({"uninstall-browser-integration"}).code, 0);
    EXPECT_FALSE(fs::exists(m_home + "/" + kChromium));
    EXPECT_FALSE(fs::exists(m_home + "/" + kFirefox));
}

TEST_F(BrowserIntegrationTest, RefusesAHostThatIsNotAProgramAndAFolderInTheWay) {
    Result r = Run({"install-browser-integration", "--host", m_dir.File("missing")});
    // A host that does not exist exits with code 2.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("is not a program"), std::string::npos) << r.err;

    // A plain file at .config blocks the folders install needs: exit code 2, and the .mozilla
    // folder is not created either.
    WriteFileBytes(m_home + "/.config", "a file where a folder belongs");
    r = Run({"install-browser-integration", "--host", m_host});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("is in the way"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(m_home + "/.mozilla"));
}

}  // namespace
}  // namespace tessely::test
