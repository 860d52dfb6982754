#include <gtest/gtest.h>

#include <cstring>

#include "views/EditorValues.h"

namespace tessely {
namespace {

TEST(EditorValuesTest, ColoursAreWrittenAsUpperCaseHex) {
    struct Case {
        int r, g, b;
        const char* text;
    };
    const Case cases[] = {
        {255, 128, 0, "#FF8000"},   // orange, the usual example
        {0, 0, 0, "#000000"},       // black, the automatic colour on most desktops
        {10, 171, 205, "#0AABCD"},  // single digits keep their leading zero
        {300, -5, 255, "#FF00FF"},  // out of range parts are cut, never wrap
    };
    for (const Case& c : cases) EXPECT_EQ(ColourText(c.r, c.g, c.b), c.text) << c.text;
}

TEST(EditorValuesTest, PaletteLookupUsesTheLow24Bits) {
    EXPECT_EQ(PaletteIndexOf(0xFF0000), 9);
    EXPECT_EQ(PaletteIndexOf(0x7F0000FF), 12);  // high byte ignored: blue
    EXPECT_EQ(PaletteIndexOf(0x123456), -1);    // not one of the sixteen
}

TEST(EditorValuesTest, DefaultDatePatternIsMatchedExactly) {
    // Two patterns that differ only in case are two entries.
    EXPECT_EQ(DefaultDatePattern("%#m/%#d/%Y"), 7);
    EXPECT_EQ(DefaultDatePattern("%#m/%#d/%y"), 8);
    EXPECT_EQ(DefaultDatePattern("%Y-%M-%D"), 0);  // no entry in this case
    EXPECT_EQ(DefaultDatePattern(""), 0);
    EXPECT_EQ(kDatePatterns.size(), 24u);
}

TEST(EditorValuesTest, FormatDateDropsLeadingZerosAfterHash) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;  // March
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 4;
    t.tm_sec = 9;
    t.tm_wday = 4;
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"%#m/%#d/%Y", "3/5/2026"},
        {"%y/%m/%d", "26/03/05"},
        {"%H:%M:%S", "07:04:09"},
        {"%#H时%#M分%#S秒", "7时4分9秒"},  // UTF-8 text kept byte for byte
        {"%Y年%#m月%#d日星期%w", "2026年3月5日星期4"},
        {"100%%", "100%"},
        {"trailing %", "trailing %"},  // a lone % at the end stays as it is
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDate(c.pattern, t), c.text) << c.pattern;
    // Midnight with %#H is "0", not empty.
    t.tm_hour = 0;
    EXPECT_EQ(FormatDate("%#H", t), "0");
}

TEST(EditorValuesTest, FormatDateIsBoundedWithoutSplittingCharacters) {
    std::tm t{};
    std::string pattern;
    for (int i = 0; i < 60; ++i) pattern += "年";  // 3 bytes each
    std::string text = FormatDate(pattern, t);
    EXPECT_LE(text.size(), 127u);
    EXPECT_EQ(text.size() % 3, 0u);
}

TEST(EditorValuesTest, FontSizesAndParagraphFormats) {
    EXPECT_EQ(PageSizeForPoints(8), 1);
    EXPECT_EQ(PageSizeForPoints(13), 3);  // halfway between 12 and 14: the smaller
    EXPECT_EQ(PageSizeForPoints(72), 7);
    EXPECT_EQ(ParagraphFormatIndex("h2"), 2);
    EXPECT_EQ(ParagraphFormatIndex("div"), 0);
    EXPECT_EQ(ParagraphFormatIndex("blockquote"), -1);
}

}  // namespace
}  // namespace tessely
