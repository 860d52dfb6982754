// The browser extension's files agree with the program: its texts are the language texts of
// the same numbers, and its Firefox id is the one the host manifests allow.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

#include "cli/BrowserIntegration.h"
#include "platform/LanguageResources.h"
#include "support/TempDir.h"

namespace tessely::test {
namespace {

const std::string kExtension = std::string(TESSELY_SOURCE_DIR) + "/extension";

std::string Unescape(const std::string& json) {
    std::string text;
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) ++i;
        text += json[i];
    }
    return text;
}

TEST(ExtensionTest, TextsAreTheLanguageTexts) {
    LanguageResources texts;
    ASSERT_TRUE(texts.LoadFile(std::string(TESSELY_SOURCE_DIR) + "/resources/Language/TSLEng.txt"));
    const std::string messages = ReadFileBytes(kExtension + "/_locales/en/messages.json");
    const std::regex entry(
        R"re("(\w+)": \{\s*"message": "((?:[^"\\]|\\.)*)",\s*"description": "Language text (\d+)")re");
    int count = 0;
    for (auto it = std::sregex_iterator(messages.begin(), messages.end(), entry);
         it != std::sregex_iterator(); ++it) {
        SCOPED_TRACE((*it)[1].str());
        const int id = std::stoi((*it)[3].str());
        EXPECT_TRUE(texts.Has(id)) << id;
        EXPECT_EQ(Unescape((*it)[2].str()), texts.Text(id));
        ++count;
    }
    EXPECT_GT(count, 8);
    // Every entry names its text: none escaped the pattern.
    EXPECT_EQ(count, static_cast<int>(std::count(messages.begin(), messages.end(), '{') - 1));
}

// Chromium names an unpacked extension after its key: the first 32 hex digits of the key's
// SHA-256, written with the letters a to p. A new key would lock the extension out of its host.
TEST(ExtensionTest, ChromiumIdFollowsFromTheKey) {
    const std::string manifest = ReadFileBytes(kExtension + "/manifest.json");
    std::smatch key;
    ASSERT_TRUE(std::regex_search(manifest, key, std::regex(R"re("key": "([A-Za-z0-9+/=]+)")re")));
    TempDir dir;
    WriteFileBytes(dir.File("key.b64"), key[1].str());
    const std::string command = "openssl base64 -d -A -in " + dir.File("key.b64") +
                                " | openssl dgst -sha256 -r > " + dir.File("digest");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string id = ReadFileBytes(dir.File("digest")).substr(0, 32);
    for (char& c : id) c = static_cast<char>('a' + (c <= '9' ? c - '0' : c - 'a' + 10));
    EXPECT_EQ(id, cli::BrowserIntegration::kChromiumExtensionId);
}

TEST(ExtensionTest, FirefoxIdIsTheOneTheManifestsAllow) {
    const std::string manifest = ReadFileBytes(kExtension + "/manifest.json");
    EXPECT_NE(manifest.find(std::string("\"id\": \"") +
                            cli::BrowserIntegration::kFirefoxExtensionId + "\""),
              std::string::npos);
    EXPECT_NE(manifest.find("\"nativeMessaging\""), std::string::npos);
}

}  // namespace
}  // namespace tessely::test
