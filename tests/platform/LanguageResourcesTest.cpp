/*
 * Checks that LanguageResources reads numbered texts from tab-separated lines, reports faulty
 * lines by source name and line number, and picks the translation or the English file under a
 * folder's Language subfolder. It also checks FormatChecked and FormatSignature. They fill
 * printf-style texts only when the conversions match the given arguments; otherwise they append
 * the arguments to the raw text. ResourcePaths is checked for the folders it derives from
 * environment variables. TempFolder and EnvGuard give each test its own files and environment and
 * undo them at scope end. The last test checks the shipped English file against the argument kinds
 * its callers pass.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/LanguageResources.h"
#include "platform/ResourcePaths.h"

namespace tessely {
namespace {

namespace fs = std::filesystem;

// Creates a uniquely named folder under the system temp directory on construction and removes it,
// with everything in it, on destruction.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the XXXXXX in place, so the pattern must live in a writable string and
        // not a literal.
        std::string pattern = (fs::temp_directory_path() / "tessely-lang-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }
    void Write(const fs::path& relative, const std::string& content) const {
        // Creates any missing intermediate folders, so a path like Language/TSLEng.txt can be
        // written in one call.
        fs::create_directories((path_ / relative).parent_path());
        // Binary mode keeps the content byte for byte, so no line-end translation happens. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // Write returns.
        std::ofstream(path_ / relative, std::ios::binary) << content;
    }

private:
    fs::path path_;
};

// Sets or clears environment variables for one test and restores them afterwards.
class EnvGuard {
public:
    void Set(const char* name, const char* value) {
        // Only the first Set of a name records the original value; a later Set must not overwrite
        // it, or the destructor would restore a value from inside the test.
        if (!saved_.count(name)) {
            const char* old = getenv(name);
            // nullopt marks a variable that was absent, so the destructor unsets it instead of
            // setting it to an empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }

private:
    // Each touched variable name mapped to its value from before its first Set.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(LanguageResources, LooksUpByNumberAndGivesEmptyForMissing) {
    LanguageResources res;
    // The # line and the blank line are skipped without warnings and are not counted, which is why
    // Count is 2.
    res.LoadFromString("# comment\n\n33049\tIt failed.\n33017\tName taken\n", "t");
    EXPECT_EQ(res.Text(33049), "It failed.");
    EXPECT_EQ(res.Text(33017), "Name taken");
    // Unknown and negative numbers both give an empty text rather than an error.
    EXPECT_EQ(res.Text(33018), "");
    EXPECT_EQ(res.Text(-1), "");
    EXPECT_EQ(res.Count(), 2u);
    EXPECT_TRUE(res.Warnings().empty());
}

TEST(LanguageResources, DecodesEscapesAndToleratesWindowsLineEnds) {
    struct Case {
        std::string line;
        std::string text;
    } cases[] = {
        {"1\tone\\ntwo", "one\ntwo"},
        {"1\ta\\tb", "a\tb"},
        {"1\tC:\\\\temp", "C:\\temp"},
        {"1\t\\\\n", "\\n"},
        {"1\ttrailing CR\r", "trailing CR"},
        {"1\t  kept blanks ", "  kept blanks "},
        {"1\ttab\tinside", "tab\tinside"},
        {"1\t", ""},
        {"\xEF\xBB\xBF"
         "1\tafter BOM",
         "after BOM"},
        {"1\t\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        LanguageResources res;
        // Each case gets its own instance, so a text or warning from one case cannot leak into the
        // next.
        res.LoadFromString(c.line + "\n", "t");
        EXPECT_EQ(res.Text(1), c.text) << c.line;
        EXPECT_TRUE(res.Warnings().empty()) << c.line;
    }
}

TEST(LanguageResources, ReportsMalformedLinesAndKeepsTheRest) {
    LanguageResources res;
    res.LoadFromString(
        "10\tgood\n"           // 1
        "11 no tab\n"          // 2
        "abc\tnot a number\n"  // 3
        "-5\tnegative\n"       // 4
        "99999999999\thuge\n"  // 5
        "12\tbad \xFF utf8\n"  // 6
        "13\tunknown \\q\n"    // 7: kept as written, with a warning
        "14\tends in \\\n"     // 8: kept, with a warning
        "10\tagain\n"          // 9: later wins, with a warning
        "  20\tindented\n"     // 10
        "15",                  // 11: no tab, no final line end
        "lang.txt");
    EXPECT_EQ(res.Text(10), "again");
    EXPECT_EQ(res.Text(12), "");
    EXPECT_EQ(res.Text(13), "unknown \\q");
    EXPECT_EQ(res.Text(14), "ends in \\");
    EXPECT_EQ(res.Text(20), "");
    EXPECT_EQ(res.Count(), 3u);

    std::vector<int> reportedLines;
    for (const std::string& w : res.Warnings()) {
        // rfind with position 0 only matches at the start, so this tests that each warning begins
        // with the source name and a colon.
        ASSERT_EQ(w.rfind("lang.txt:", 0), 0u) << w;
        // substr(9) skips the nine characters of lang.txt: and stoi reads the line number,
        // stopping at the next non-digit.
        reportedLines.push_back(std::stoi(w.substr(9)));
    }
    EXPECT_EQ(reportedLines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(LanguageResources, PrefersTranslationAndUsesItAlone) {
    TempFolder tmp;
    tmp.Write("Language/TSLEng.txt", "1\tEnglish one\n2\tEnglish two\n");
    LanguageResources res;

    ASSERT_TRUE(res.Load(tmp.Path().string()));
    EXPECT_EQ(res.Text(2), "English two");
    EXPECT_EQ(res.LoadedPath(), (tmp.Path() / "Language/TSLEng.txt").string());

    tmp.Write("Language/TSLRes.txt", "1\tÜbersetzt\n");
    // Loading again replaces all earlier texts, shown by number 2 vanishing once the translation
    // is used.
    ASSERT_TRUE(res.Load(tmp.Path().string()));
    EXPECT_EQ(res.Text(1), "Übersetzt");
    EXPECT_EQ(res.Text(2), "") << "the English file must not fill gaps of the translation";
    EXPECT_EQ(res.LoadedPath(), (tmp.Path() / "Language/TSLRes.txt").string());

    // A TSLRes.txt that cannot be read as a file falls back to English.
    fs::remove(tmp.Path() / "Language/TSLRes.txt");
    // A folder now carries the translation's name, so the file exists but cannot be read, forcing
    // the fallback.
    fs::create_directory(tmp.Path() / "Language/TSLRes.txt");
    ASSERT_TRUE(res.Load(tmp.Path().string()));
    EXPECT_EQ(res.Text(2), "English two");

    // Load fails when neither file is found; LoadFile fails on a folder.
    EXPECT_FALSE(res.Load((tmp.Path() / "nowhere").string()));
    EXPECT_FALSE(res.LoadFile((tmp.Path() / "Language").string()));
}

// One FormatChecked input: a printf-style format, arguments built from ints, longs, unsigned
// values or strings, and the exact text expected.
struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
};

void CheckFormats(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatChecked(c.format, c.args), c.expected) << "format: " << c.format;
    }
}

TEST(FormatChecked, FillsMatchingFormats) {
    const long big = LONG_MAX;
    const unsigned long ubig = ULONG_MAX;
    const std::string title = "My notes";
    // In [%05d] with -42, zero padding goes after the sign to fill five characters: -0042. %.0d
    // with 0 prints nothing, as in printf. A string argument is inserted as text and never read as
    // a format, so %s%n comes out literally.
    CheckFormats({
        {"%d notes added to %s", {3, title}, "3 notes added to My notes"},
        {"Size: %ld kB", {big}, "Size: " + std::to_string(big) + " kB"},
        {"%lu", {ubig}, std::to_string(ubig)},
        {"%u|%i", {7u, -7}, "7|-7"},
        {"%d", {INT64_MIN}, "-9223372036854775808"},
        {"100%% of %d", {5}, "100% of 5"},
        {"no conversions", {}, "no conversions"},
        {"[%5d][%-4d][%05d][%+d][% d]", {42, 42, -42, 42, 42}, "[   42][42  ][-0042][+42][ 42]"},
        {"[%.3d][%.0d]", {7, 0}, "[007][]"},
        {"[%6s][%-6s]", {"ab", "ab"}, "[    ab][ab    ]"},
        {"[%4s]", {"\xC3\xA9t\xC3\xA9"}, "[ \xC3\xA9t\xC3\xA9]"},
        {"[%.2s]", {"\xC3\xA9t\xC3\xA9"}, "[\xC3\xA9]"},
        {"[%.1s]", {"\xC3\xA9t"}, "[]"},
        {"%s", {"%s%n"}, "%s%n"},
    });
}

TEST(FormatChecked, FallsBackOnHostileOrMismatchedFormats) {
    // On any mismatch in count or kind, or any conversion outside d, i, u and s with l, flags,
    // width and precision, the format comes back unchanged and each argument is appended after one
    // space. With no arguments only the format is returned; an empty format gives the arguments
    // alone, with no leading space. Star widths, positional arguments and oversized widths or
    // precisions are refused as well.
    CheckFormats({
        {"%s%s%s%n", {"x"}, "%s%s%s%n x"},
        {"%d notes", {"abc"}, "%d notes abc"},
        {"%s", {12}, "%s 12"},
        {"%", {1}, "% 1"},
        {"100%", {}, "100%"},
        {"%5", {"a"}, "%5 a"},
        {"%s and %s", {"one"}, "%s and %s one"},
        {"%s", {}, "%s"},
        {"plain", {"extra", 2}, "plain extra 2"},
        {"", {"only", 5}, "only 5"},
        {"%x", {255}, "%x 255"},
        {"%p", {"a"}, "%p a"},
        {"%*d", {3, 4}, "%*d 3 4"},
        {"%1$s", {"a"}, "%1$s a"},
        {"%999999999d", {1}, "%999999999d 1"},
        {"%.99999999s", {"a"}, "%.99999999s a"},
        {"%f", {1}, "%f 1"},
    });
}

TEST(FormatChecked, SignatureNamesTheArgumentKinds) {
    struct Case {
        const char* format;
        std::optional<std::string> kinds;
    } cases[] = {
        {"plain", ""},           {"100%%", ""},       {"%d of %s", "ds"},   {"%-5ld %lu %i", "ddd"},
        {"%Y-%m", std::nullopt}, {"%", std::nullopt}, {"%n", std::nullopt},
    };
    // One letter per conversion: d for every integer conversion, including %lu and %i, and s for
    // strings. An empty string means no conversions, and nullopt means an unsupported or
    // incomplete conversion.
    for (const Case& c : cases) EXPECT_EQ(FormatSignature(c.format), c.kinds) << c.format;
}

TEST(LanguageResources, FormatUsesTheTextOfTheNumber) {
    LanguageResources res;
    // The text of 33146 takes an int and a string; 33247 takes a string but is given an int.
    res.LoadFromString("33146\t%d notes added to %s\n33247\t%s oops\n", "t");
    const std::string title = "Inbox";
    EXPECT_EQ(res.Format(33146, 2, title), "2 notes added to Inbox");
    EXPECT_EQ(res.Format(33247, 9), "%s oops 9");
    // Number 1 is not loaded, so the format is empty and only the arguments remain, joined by a
    // space.
    EXPECT_EQ(res.Format(1, "lost", 3), "lost 3");
}

TEST(ResourcePaths, FollowsTheEnvironment) {
    // Without TESSELY_HOME or XDG variables, data and cache sit under HOME/.config and
    // HOME/.cache. An absolute XDG_CONFIG_HOME replaces .config, while a relative XDG_CACHE_HOME
    // is ignored. TESSELY_HOME overrides both and is used as given, with no tessely suffix.
    EnvGuard env;
    env.Set("HOME", "/home/u");
    env.Set("TESSELY_HOME", nullptr);
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(ResourcePaths::DataFolder(), "/home/u/.config/tessely");
    EXPECT_EQ(ResourcePaths::CacheFolder(), "/home/u/.cache/tessely");

    env.Set("XDG_CONFIG_HOME", "/x/conf");
    env.Set("XDG_CACHE_HOME", "relative/ignored");
    EXPECT_EQ(ResourcePaths::DataFolder(), "/x/conf/tessely");
    EXPECT_EQ(ResourcePaths::CacheFolder(), "/home/u/.cache/tessely");

    env.Set("TESSELY_HOME", "/t/home");
    EXPECT_EQ(ResourcePaths::DataFolder(), "/t/home");
    EXPECT_EQ(ResourcePaths::CacheFolder(), "/t/home");

    env.Set("TESSELY_RESOURCES", "/r/res");
    EXPECT_EQ(ResourcePaths::ResourceFolder(), "/r/res");
}

TEST(ResourcePaths, FindsTheExecutableAndItsResources) {
    EnvGuard env;
    env.Set("TESSELY_RESOURCES", nullptr);
    // The folder of the running test binary must resolve to an existing folder.
    const std::string exeFolder = ResourcePaths::ExecutableFolder();
    ASSERT_FALSE(exeFolder.empty());
    EXPECT_TRUE(fs::is_directory(exeFolder));

    // The resource folder is the executable's folder when that holds a Language subfolder, and
    // share/tessely beside its parent otherwise.
    const std::string expected =
        fs::is_directory(fs::path(exeFolder) / "Language")
            ? exeFolder
            : (fs::path(exeFolder).parent_path() / "share/tessely").string();
    EXPECT_EQ(ResourcePaths::ResourceFolder(), expected);
}

// The shipped English file: clean, complete for the frequent messages, and every text the
// program fills in takes exactly the arguments the program passes.
TEST(LanguageResources, EnglishFileIsCleanAndItsFormatsFitTheirCallers) {
    // TESSELY_SOURCE_DIR is a macro naming the source tree root, so the file checked is the one in
    // the sources.
    const char* source = TESSELY_SOURCE_DIR;
    LanguageResources res;
    ASSERT_TRUE(res.LoadFile((fs::path(source) / "resources/Language/TSLEng.txt").string()));
    // Every load warning becomes a separate failure, so the shipped file must load without any.
    for (const std::string& w : res.Warnings()) ADD_FAILURE() << w;

    for (int id : {100, 33017, 33049, 33076, 33085, 33141, 33142, 33143, 33144, 33145, 33255}) {
        EXPECT_FALSE(res.Text(id).empty()) << id;
    }

    // Each number maps to the argument kinds its callers pass, in FormatSignature's letters. A
    // text that gains, loses or reorders a conversion changes its signature and fails here.
    const std::map<int, std::string> formats = {
        {33018, "s"},   {33046, "d"},  {33047, "s"},  {33048, "s"},  {33057, "d"},  {33062, "ss"},
        {33063, "sss"}, {33068, "s"},  {33078, "s"},  {33079, "s"},  {33080, "s"},  {33089, "ss"},
        {33103, "s"},   {33104, "ss"}, {33146, "ds"}, {33247, "d"},  {33248, "d"},  {33249, "d"},
        {33260, "s"},   {33263, "s"},  {33265, "s"},  {33266, "ss"}, {33267, "ss"}, {33268, "s"},
        {33270, "s"},   {33271, "s"},  {33275, "s"},  {33277, "s"},  {33359, "s"},  {33360, "s"},
        {33363, "s"},   {33393, "s"},  {33438, "s"},
    };
    for (const auto& [id, kinds] : formats) {
        EXPECT_EQ(FormatSignature(res.Text(id)), kinds) << id << ": " << res.Text(id);
    }
    // Every other text is shown as it is; a conversion there means a format was put on the
    // wrong number. 33084 is a strftime pattern.
    for (int id = 0; id <= 40000; ++id) {
        if (!res.Has(id) || formats.count(id) || id == 33084) continue;
        EXPECT_EQ(res.Text(id).find('%'), std::string::npos) << id << ": " << res.Text(id);
    }
    EXPECT_NE(res.Text(33084).find("%Y"), std::string::npos);
    // size() counts bytes, so these limits are in bytes and not characters.
    EXPECT_LE(res.Text(233).size(), 63u);
    EXPECT_LE(res.Text(33015).size(), 9u);
    EXPECT_LE(res.Text(33016).size(), 9u);
}

}  // namespace
}  // namespace tessely
