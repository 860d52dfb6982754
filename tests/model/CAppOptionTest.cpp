/*
 * Tests CAppOption and its parts: the defaults of a fresh record, SetDefaults, and the binary
 * record that WriteTo and ReadFrom exchange through MemorySink and MemorySource. The record holds
 * little-endian 32-bit numbers and one-byte-length strings in a fixed order, and a marker string
 * decides whether the part after it is read at all. The layout is pinned two ways: a hand-built
 * byte string for Sample(), and single-number patches of the 165-byte default record. Further
 * tests cover cut-off records, the HotKey helpers, and Load and Save against a fresh folder from
 * mkdtemp.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/ByteIO.h"
#include "model/CAppOption.h"

namespace tessely {
namespace {

namespace fs = std::filesystem;

// The cast to unsigned writes negatives in two's complement, lowest byte first. For example, L(-7)
// gives F9 FF FF FF.
std::string L(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

// Short strings only: one length byte.
std::string S(const std::string& s) { return char(s.size()) + s; }

std::string Bytes(const CAppOption& o) {
    MemorySink sink;
    o.WriteTo(sink);
    return sink.Bytes();
}

// In the tests below, ReadFrom returns false when the data ends before the connection settings,
// and true otherwise.
bool ReadInto(CAppOption& o, const std::string& bytes) {
    MemorySource source(bytes);
    return o.ReadFrom(source);
}

// Every stored field away from its default.
CAppOption Sample() {
    CAppOption o;
    o.m_dockAtScreenEdge = true;
    o.m_dockingEdge = 3;
    o.m_snapToCorner = true;
    o.m_autosave = false;
    o.m_autosaveInterval = 600000;
    o.m_loadingFlag1 = o.m_loadingFlag2 = o.m_loadingFlag3 = false;
    o.m_showDetails = o.m_showBorders = true;
    // Negative values for m_reserved and the rectangle check that signs survive the round trip.
    o.m_reserved = -7;
    o.m_activateDesignTimeControls = o.m_activateEmbeddedControls = o.m_activateApplets = true;
    o.m_maxSimultaneousImports = 2;
    o.m_openNotesForViewing = 0;
    o.m_dateFormat = "yyyy-MM-dd";
    o.m_windowRect = {-10, 20, 800, 600};
    o.m_openLastNotebook = true;
    o.m_popupBlocking = false;
    o.m_editPageOption = false;
    // The braces follow HotKey's member order, so only Alt is set. In the file the order is
    // enabled, Alt, Ctrl, Shift, key.
    o.m_hotKey = {false, false, false, true, 65};  // enabled, Ctrl, Shift, Alt, key
    ConnectionSettings& c = o.m_connection;
    c.m_captureResources = false;
    c.m_connectionValue1 = 5;
    c.m_connectionValue2 = 6;
    c.m_connectionValue3 = 7;
    c.m_connectionValue4 = 8;
    c.m_accessValue = 9;
    c.m_accessName = "agent";
    c.m_accessText = "text";
    c.m_proxyAuthentication = true;
    c.m_proxyUserName = "me";
    c.m_proxyPassword = "secret";
    c.m_attemptCount = 3;
    c.m_retryWithoutLimit = true;
    return o;
}

// Sample() as the file holds it, written out by hand in file order.
const std::string kSampleBytes =
    L(1) + L(3) + L(1) + L(0) + L(600000) + L(0) + L(0) + L(0) + L(1) + L(1) + L(-7) + L(1) + L(1) +
    L(1) + L(2) + L(0) + S("yyyy-MM-dd") + L(-10) + L(20) + L(800) + L(600) + S("#Tessely25#") +
    L(1) + L(0) + L(0) +
    /* hot key: enabled, Alt, Ctrl, Shift, key */ L(0) + L(1) + L(0) + L(0) + L(65) +
    /* connection */ L(0) + L(5) + L(6) + L(7) + L(8) + L(3) + L(1) + L(9) + S("agent") +
    S("text") + L(1) + S("me") + S("secret");

// 64 bytes for sixteen numbers, plus 11 for the length byte and the ten characters of
// "yyyy-MM-dd", plus 16 for the rectangle, gives 91.
constexpr std::size_t kSampleMarkerAt = 64 + 11 + 16;  // after the date format and rectangle
// 12 bytes of marker (a length byte plus eleven characters), 12 for three numbers and 20 for the
// hot key's five numbers give 135. The connection settings then run to byte 192.
constexpr std::size_t kSampleConnectionAt = kSampleMarkerAt + 12 + 12 + 20;

TEST(CAppOptionTest, FreshRecordHoldsTheDefaults) {
    CAppOption o;
    EXPECT_TRUE(o.m_autosave);
    EXPECT_EQ(o.m_autosaveInterval, 30 * 60 * 1000);
    EXPECT_TRUE(o.m_hotKey.m_enabled);
    EXPECT_EQ(o.m_hotKey.HotKeyText(), "Ctrl+Shift+F11");
    EXPECT_EQ(o.m_maxSimultaneousImports, 5);
    EXPECT_EQ(o.m_connection.m_attemptCount, 10);
    EXPECT_TRUE(o.m_connection.m_captureResources);
    EXPECT_TRUE(o.m_popupBlocking);
    EXPECT_EQ(o.m_openNotesForViewing, 1);
    EXPECT_EQ(o.m_dockingEdge, 1);
    // 26 is the value with all three loading flags set; the LoadingControl test below traces each
    // flag.
    EXPECT_EQ(o.LoadingControl(), 2 + 8 + 16);
    EXPECT_EQ(o.m_maxDownloadBytes, 64 * 1024 * 1024);
    // A fresh rectangle counts as never saved.
    EXPECT_FALSE(o.m_windowRect.IsSaved());
}

// SetDefaults resets the stored fields only. The date format and the fields kept out of the file
// (search history, tree item, quick-import flags, download limit) must survive.
TEST(CAppOptionTest, SetDefaultsKeepsDateFormatAndUnstoredFields) {
    int treeItem = 0;
    CAppOption o = Sample();
    o.m_searchHistory = {"alpha", "beta"};
    o.m_lastTreeItem = &treeItem;
    o.m_quickImportLinkOnly = o.m_quickImportLater = true;
    o.m_maxDownloadBytes = 1000;

    CAppOption expected;
    expected.m_dateFormat = o.m_dateFormat;
    expected.m_searchHistory = o.m_searchHistory;
    expected.m_lastTreeItem = &treeItem;
    expected.m_quickImportLinkOnly = expected.m_quickImportLater = true;
    expected.m_maxDownloadBytes = 1000;

    o.SetDefaults();
    EXPECT_EQ(o, expected);
}

TEST(CAppOptionTest, WritesAndReadsTheFileLayout) {
    // Writing Sample() must give kSampleBytes exactly, and reading those bytes must give Sample()
    // back.
    EXPECT_EQ(Bytes(Sample()), kSampleBytes);
    CAppOption read;
    EXPECT_TRUE(ReadInto(read, kSampleBytes));
    EXPECT_EQ(read, Sample());
}

// Each number of a default file, changed in place, lands in its own field and
// nowhere else; and writing that field puts it back at the same offset.
TEST(CAppOptionTest, EachNumberSitsAtItsOffset) {
    struct Row {
        std::size_t offset;
        std::int32_t value;
        void (*apply)(CAppOption&);
    };
    // Offsets are counted in the default record, whose empty strings take one byte each. That is
    // why the rectangle starts at 65 here but at 75 in kSampleBytes.
    const Row rows[] = {
        {0, 1, [](CAppOption& o) { o.m_dockAtScreenEdge = true; }},
        {4, 3, [](CAppOption& o) { o.m_dockingEdge = 3; }},
        {8, 1, [](CAppOption& o) { o.m_snapToCorner = true; }},
        {12, 0, [](CAppOption& o) { o.m_autosave = false; }},
        {16, 600000, [](CAppOption& o) { o.m_autosaveInterval = 600000; }},
        {20, 0, [](CAppOption& o) { o.m_loadingFlag1 = false; }},
        {24, 0, [](CAppOption& o) { o.m_loadingFlag2 = false; }},
        {28, 0, [](CAppOption& o) { o.m_loadingFlag3 = false; }},
        {32, 1, [](CAppOption& o) { o.m_showDetails = true; }},
        {36, 1, [](CAppOption& o) { o.m_showBorders = true; }},
        {40, -7, [](CAppOption& o) { o.m_reserved = -7; }},
        {44, 1, [](CAppOption& o) { o.m_activateDesignTimeControls = true; }},
        {48, 1, [](CAppOption& o) { o.m_activateEmbeddedControls = true; }},
        {52, 1, [](CAppOption& o) { o.m_activateApplets = true; }},
        {56, 2, [](CAppOption& o) { o.m_maxSimultaneousImports = 2; }},
        {60, 0, [](CAppOption& o) { o.m_openNotesForViewing = 0; }},
        // 64: empty date format, one byte
        {65, -10, [](CAppOption& o) { o.m_windowRect.left = -10; }},
        {69, 20, [](CAppOption& o) { o.m_windowRect.top = 20; }},
        {73, 800, [](CAppOption& o) { o.m_windowRect.right = 800; }},
        {77, 600, [](CAppOption& o) { o.m_windowRect.bottom = 600; }},
        // 81: the marker, twelve bytes
        {93, 1, [](CAppOption& o) { o.m_openLastNotebook = true; }},
        {97, 0, [](CAppOption& o) { o.m_popupBlocking = false; }},
        {101, 0, [](CAppOption& o) { o.m_editPageOption = false; }},
        {105, 0, [](CAppOption& o) { o.m_hotKey.m_enabled = false; }},
        {109, 1, [](CAppOption& o) { o.m_hotKey.m_alt = true; }},
        {113, 0, [](CAppOption& o) { o.m_hotKey.m_ctrl = false; }},
        {117, 0, [](CAppOption& o) { o.m_hotKey.m_shift = false; }},
        {121, 65, [](CAppOption& o) { o.m_hotKey.m_keyCode = 65; }},
        {125, 0, [](CAppOption& o) { o.m_connection.m_captureResources = false; }},
        {129, 5, [](CAppOption& o) { o.m_connection.m_connectionValue1 = 5; }},
        {133, 6, [](CAppOption& o) { o.m_connection.m_connectionValue2 = 6; }},
        {137, 7, [](CAppOption& o) { o.m_connection.m_connectionValue3 = 7; }},
        {141, 8, [](CAppOption& o) { o.m_connection.m_connectionValue4 = 8; }},
        {145, 3, [](CAppOption& o) { o.m_connection.m_attemptCount = 3; }},
        {149, 1, [](CAppOption& o) { o.m_connection.m_retryWithoutLimit = true; }},
        {153, 9, [](CAppOption& o) { o.m_connection.m_accessValue = 9; }},
        // 157, 158: empty access name and text
        {159, 1, [](CAppOption& o) { o.m_connection.m_proxyAuthentication = true; }},
        // 163, 164: empty proxy user name and password
    };
    const std::string defaults = Bytes(CAppOption());
    // 64 + 1 + 16 + 12 + 12 + 20 + 32 + 1 + 1 + 4 + 1 + 1 = 165.
    ASSERT_EQ(defaults.size(), 165u);
    for (const Row& row : rows) {
        SCOPED_TRACE("offset " + std::to_string(row.offset));
        std::string patched = defaults;
        // Only the four bytes of one number change, so the record's length and every other field
        // stay the same.
        patched.replace(row.offset, 4, L(row.value));
        CAppOption expected;
        row.apply(expected);
        CAppOption read;
        EXPECT_TRUE(ReadInto(read, patched));
        EXPECT_EQ(read, expected);
        // Writing the record with that one field changed must reproduce the patched bytes, which
        // proves the field is written at that offset.
        EXPECT_EQ(Bytes(expected), patched);
    }
}

// A file that ends anywhere before the connection settings resets every stored
// field; the date format is outside SetDefaults' reach, so once read it stays.
TEST(CAppOptionTest, FileEndingBeforeTheConnectionSettingsGivesDefaults) {
    // The offset where the date format ends in kSampleBytes: sixteen numbers, then 1 + 10 bytes of
    // string.
    const std::size_t dateFormatEnd = 64 + 11;
    const std::size_t cuts[] = {0,
                                3,
                                64,                   // after item 14
                                70,                   // inside the date format
                                dateFormatEnd,        // after item 15
                                kSampleMarkerAt,      // after item 16: no marker
                                kSampleMarkerAt + 5,  // inside the marker
                                kSampleMarkerAt + 12,
                                kSampleMarkerAt + 24,  // after item 20
                                kSampleConnectionAt - 1};
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        CAppOption o = Sample();
        o.m_dateFormat = "old";
        o.m_searchHistory = {"kept"};

        CAppOption expected;
        // The date format is taken from the file only when the cut falls at or after its end, 75.
        // SetDefaults then leaves it as read; below 75 the old value stays.
        expected.m_dateFormat = cut >= dateFormatEnd ? Sample().m_dateFormat : "old";
        expected.m_searchHistory = {"kept"};

        // Every cut must return false and reset the stored fields, even a cut one byte before 135,
        // after the marker and hot key were read.
        EXPECT_FALSE(ReadInto(o, kSampleBytes.substr(0, cut)));
        EXPECT_EQ(o, expected);
    }
}

TEST(CAppOptionTest, MarkerDecidesWhetherTheRestIsRead) {
    struct Row {
        const char* marker;
        bool accepted;
    };
    const Row rows[] = {
        {"#Tessely25#", true}, {"#TESSELY25#", true},
        {"#tessely25#", true}, {"#Tessely24#", false},
        {"#Tessely25", false}, {"#Tessely25# ", false},
        {"", false},
    };
    // before holds everything up to the marker and after holds everything past it, so each row
    // splices in its own marker.
    const std::string before = kSampleBytes.substr(0, kSampleMarkerAt);
    const std::string after = kSampleBytes.substr(kSampleMarkerAt + 12);

    // Start from Sample() and put back the fresh values of the fields that follow the marker,
    // since a refused marker leaves them unread.
    CAppOption unread = Sample();  // items 18 to 22 as a fresh record has them
    unread.m_openLastNotebook = CAppOption().m_openLastNotebook;
    unread.m_popupBlocking = CAppOption().m_popupBlocking;
    unread.m_editPageOption = CAppOption().m_editPageOption;
    unread.m_hotKey = HotKey();
    unread.m_connection = ConnectionSettings();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.marker);
        CAppOption o;
        // A refused marker still returns true. The marker is matched without regard to case, and
        // any other text, even one space longer, is refused.
        EXPECT_TRUE(ReadInto(o, before + S(row.marker) + after));
        EXPECT_EQ(o, row.accepted ? Sample() : unread);
    }
}

// A file cut inside field k of the connection settings keeps fields 0 to k-1 and
// everything before; field k and the rest keep their defaults.
TEST(CAppOptionTest, TruncatedConnectionSettingsKeepWhatWasRead) {
    using C = ConnectionSettings;
    struct Field {
        std::size_t size;
        void (*copy)(C& to, const C& from);
    };
    // Field sizes in kSampleBytes: 4 per number, and 1 plus the length for each string ("agent" 6,
    // "text" 5, "me" 3, "secret" 7).
    const Field fields[] = {
        {4, [](C& t, const C& f) { t.m_captureResources = f.m_captureResources; }},
        {4, [](C& t, const C& f) { t.m_connectionValue1 = f.m_connectionValue1; }},
        {4, [](C& t, const C& f) { t.m_connectionValue2 = f.m_connectionValue2; }},
        {4, [](C& t, const C& f) { t.m_connectionValue3 = f.m_connectionValue3; }},
        {4, [](C& t, const C& f) { t.m_connectionValue4 = f.m_connectionValue4; }},
        {4, [](C& t, const C& f) { t.m_attemptCount = f.m_attemptCount; }},
        {4, [](C& t, const C& f) { t.m_retryWithoutLimit = f.m_retryWithoutLimit; }},
        {4, [](C& t, const C& f) { t.m_accessValue = f.m_accessValue; }},
        {6, [](C& t, const C& f) { t.m_accessName = f.m_accessName; }},
        {5, [](C& t, const C& f) { t.m_accessText = f.m_accessText; }},
        {4, [](C& t, const C& f) { t.m_proxyAuthentication = f.m_proxyAuthentication; }},
        {3, [](C& t, const C& f) { t.m_proxyUserName = f.m_proxyUserName; }},
        {7, [](C& t, const C& f) { t.m_proxyPassword = f.m_proxyPassword; }},
    };
    const CAppOption sample = Sample();
    std::size_t fieldAt = kSampleConnectionAt;
    for (std::size_t k = 0; k < std::size(fields); ++k) {
        SCOPED_TRACE("cut inside connection field " + std::to_string(k));
        CAppOption expected = sample;
        expected.m_connection = C();
        for (std::size_t i = 0; i < k; ++i)
            fields[i].copy(expected.m_connection, sample.m_connection);

        CAppOption o;
        // Cutting one byte short of field k's end leaves it incomplete. For k = 0 the data ends at
        // 138, so all connection fields keep their defaults while everything before them is read.
        EXPECT_TRUE(ReadInto(o, kSampleBytes.substr(0, fieldAt + fields[k].size - 1)));
        EXPECT_EQ(o, expected);
        fieldAt += fields[k].size;
    }
    // The field sizes must add up to the whole record, 192 bytes, so the table cannot skip a
    // field.
    EXPECT_EQ(fieldAt, kSampleBytes.size());
}

TEST(CAppOptionTest, LoadingControl) {
    struct Row {
        bool f1, f2, f3;
        std::int32_t value;
    };
    // Traced example: flags 1 and 3 set gives 2 + 16 = 18. With no flag set the value is 1.
    const Row rows[] = {{false, false, false, 1}, {true, false, false, 2}, {false, true, false, 8},
                        {false, false, true, 16}, {true, false, true, 18}, {true, true, true, 26}};
    for (const Row& row : rows) {
        CAppOption o;
        o.m_loadingFlag1 = row.f1;
        o.m_loadingFlag2 = row.f2;
        o.m_loadingFlag3 = row.f3;
        EXPECT_EQ(o.LoadingControl(), row.value) << row.f1 << row.f2 << row.f3;
    }
}

TEST(HotKeyTest, HotKeyText) {
    struct Row {
        bool ctrl, shift, alt;
        std::int32_t key;
        const char* text;
    };
    // Codes 48 to 57 give digits, 65 to 90 give letters, and 112 to 123 give F1 to F12. A code
    // outside these ranges adds no key name, so only the modifier names remain, and with none the
    // text is empty.
    const Row rows[] = {
        {true, true, false, 122, "Ctrl+Shift+F11"},
        {false, false, true, 65, "Alt+A"},
        {true, true, true, 90, "Ctrl+Shift+Alt+Z"},
        {false, true, true, 112, "Shift+Alt+F1"},
        {true, false, false, 123, "Ctrl+F12"},
        {false, false, false, 48, "0"},
        {false, false, false, 0, ""},
        {true, false, false, 124, "Ctrl"},
        {false, false, true, 47, "Alt"},
        {false, true, false, 111, "Shift"},
        {false, false, false, 91, ""},
        {false, false, false, -1, ""},
    };
    for (const Row& row : rows) {
        HotKey k;
        k.m_ctrl = row.ctrl;
        k.m_shift = row.shift;
        k.m_alt = row.alt;
        k.m_keyCode = row.key;
        EXPECT_EQ(k.HotKeyText(), row.text) << "key " << row.key;
    }
}

TEST(HotKeyTest, IsValidKeyBoundaries) {
    const std::pair<std::int32_t, bool> rows[] = {{47, false}, {48, true},   {90, true},
                                                  {91, false}, {111, false}, {112, true},
                                                  {123, true}, {124, false}};
    // The static check and the member check must agree at each edge of the valid ranges.
    for (auto [code, valid] : rows) {
        EXPECT_EQ(HotKey::IsValidKey(code), valid) << code;
        HotKey k;
        k.m_keyCode = code;
        EXPECT_EQ(k.IsValidKey(), valid) << code;
    }
}

class CAppOptionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, which works because data() gives a writable
        // buffer.
        std::string pattern = (fs::temp_directory_path() / "tessely-option-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Spit(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static unsigned Mode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        // The mask keeps the permission, set-id and sticky bits and drops the file-type bits, so
        // 0600 can be compared directly.
        return st.st_mode & 07777;
    }

    fs::path m_root;
};

TEST_F(CAppOptionFileTest, LoadWithoutAFileChangesNothing) {
    CAppOption o = Sample();
    // A missing file counts as success and leaves every field as it was, stored fields included.
    EXPECT_TRUE(o.Load(m_root.string()));
    EXPECT_EQ(o, Sample());
}

TEST_F(CAppOptionFileTest, SaveCreatesPrivateFoldersAndFileThatLoadReads) {
    const fs::path folder = m_root / "config" / "tessely";
    std::string error;
    // Save creates both missing folder levels.
    ASSERT_TRUE(Sample().Save(folder.string(), error)) << error;

    EXPECT_EQ(Mode(m_root / "config"), 0700u);
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(folder / "AppOption.data"), 0600u);
    EXPECT_EQ(Slurp(folder / "AppOption.data"), kSampleBytes);
    // Exactly one entry, so no temporary file is left beside the record.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    CAppOption loaded;
    EXPECT_TRUE(loaded.Load(folder.string()));
    EXPECT_EQ(loaded, Sample());
}

TEST_F(CAppOptionFileTest, SaveTakesAwayOthersAccessToAnOldFile) {
    const fs::path file = m_root / "AppOption.data";
    Spit(file, "old");
    // The old file starts readable by others; Save must end with 0600 whatever was there before.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    std::string error;
    ASSERT_TRUE(Sample().Save(m_root.string(), error)) << error;
    EXPECT_EQ(Mode(file), 0600u);
}

TEST_F(CAppOptionFileTest, UnreadableFileLoadsAsDefaults) {
    // Load must return false and reset the stored fields. The date format keeps the value it had,
    // as SetDefaults does not touch it.
    fs::create_directory(m_root / "AppOption.data");  // exists, but is no file
    CAppOption o = Sample();
    EXPECT_FALSE(o.Load(m_root.string()));
    CAppOption expected;
    expected.m_dateFormat = Sample().m_dateFormat;
    EXPECT_EQ(o, expected);
}

TEST_F(CAppOptionFileTest, SaveIntoAFileInsteadOfAFolderFails) {
    const fs::path notAFolder = m_root / "data";
    Spit(notAFolder, "x");
    std::string error;
    EXPECT_FALSE(Sample().Save(notAFolder.string(), error));
    EXPECT_FALSE(error.empty());
    // A path below a regular file must fail too, and neither attempt may change that file.
    EXPECT_FALSE(Sample().Save((notAFolder / "below").string(), error));
    EXPECT_EQ(Slurp(notAFolder), "x");
}

// A write that fails halfway (here: the file size limit, which binds root too)
// must leave the old file whole and no temporary file behind.
TEST_F(CAppOptionFileTest, FailedWriteLeavesTheOldFileWhole) {
    std::string error;
    // Writes the 165-byte default record first, which is under the limit set below.
    ASSERT_TRUE(CAppOption().Save(m_root.string(), error)) << error;
    const std::string old = Slurp(m_root / "AppOption.data");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 100 bytes is less than the sample's 192, so the write stops partway.
    small.rlim_cur = 100;  // less than the sample's 192 bytes
    // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
    // ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = Sample().Save(m_root.string(), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(m_root / "AppOption.data"), old);
    // One entry means the partly written temporary file was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tessely
