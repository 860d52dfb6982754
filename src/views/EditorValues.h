#pragma once
// Values the note editor offers and how they are written: the colour palette of the
// colour menus, colours as page text, the font size list, the paragraph formats and the
// date and time patterns of the insert-date dialog. Plain logic, no widgets.

#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace tessely {

struct PaletteColour {
    int red;
    int green;
    int blue;
    int Rgb() const { return (red << 16) | (green << 8) | blue; }
};

// The sixteen colours of the colour menus, in menu order; the automatic entry follows.
inline constexpr std::array<PaletteColour, 16> kPalette = {{{0, 0, 0},
                                                            {128, 0, 0},
                                                            {0, 128, 0},
                                                            {128, 128, 0},
                                                            {0, 0, 128},
                                                            {128, 0, 128},
                                                            {0, 128, 128},
                                                            {128, 128, 128},
                                                            {192, 192, 192},
                                                            {255, 0, 0},
                                                            {0, 255, 0},
                                                            {255, 255, 0},
                                                            {0, 0, 255},
                                                            {255, 0, 255},
                                                            {0, 255, 255},
                                                            {255, 255, 255}}};
inline constexpr int kAutomaticColour = 16;

// "#RRGGBB" with upper-case digits; each part is cut to 0..255.
std::string ColourText(int red, int green, int blue);
// The palette entry of a colour given as 0xRRGGBB (only the low 24 bits count); -1 when
// it is none of the sixteen.
int PaletteIndexOf(int rgb);

// The font size box: point sizes shown for the page sizes 1 to 7.
inline constexpr std::array kFontSizePoints = {8, 10, 12, 14, 18, 24, 36};
// The page size (1..7) closest to a point size.
int PageSizeForPoints(double points);

// Paragraph formats: the block element each one makes, and its name's language text.
struct ParagraphFormat {
    std::string_view tag;
    int textId;
};
inline constexpr std::array<ParagraphFormat, 9> kParagraphFormats = {{{"p", 33320},
                                                                      {"h1", 33321},
                                                                      {"h2", 33322},
                                                                      {"h3", 33323},
                                                                      {"h4", 33324},
                                                                      {"h5", 33325},
                                                                      {"h6", 33326},
                                                                      {"pre", 33327},
                                                                      {"address", 33328}}};
// The format of a block tag the page reports ("" and "div" count as normal); -1 for
// any other.
int ParagraphFormatIndex(std::string_view tag);

// The insert-date dialog's patterns, in list order. "%#" drops a number's leading zeros.
inline constexpr std::array<const char*, 24> kDatePatterns = {
    "%Y年%#m月%#d日",
    "%Y年%#m月%#d日星期%w",
    "%Y年%#m月",
    "%#H时%#M分",
    "%#H时%#M分%#S秒",
    "%y/%m/%d",
    "%Y/%#m/%#d",
    "%#m/%#d/%Y",
    "%#m/%#d/%y",
    "%Y-%m-%d",
    "%#d-%m-%Y",
    "%#m.%#d.%Y",
    "%A, %B %d, %Y",
    "%B %d, %Y",
    "%b %#d, %y",
    "%#d %B, %Y",
    "%B, %y",
    "%b-%y",
    "%#m/%#d/%Y %I:%M %p",
    "%#m/%#d/%Y %I:%M:%S %p",
    "%I:%M %p",
    "%I:%M:%S %p",
    "%H:%M",
    "%H:%M:%S",
};
// The entry whose pattern is exactly the stored default; 0 when none is.
int DefaultDatePattern(std::string_view stored);
// A time written with a pattern, at most 127 bytes (longer results are cut at a
// character boundary).
std::string FormatDate(std::string_view pattern, const std::tm& time);

// Table dialog bounds for rows and columns.
inline constexpr int kMinTableSize = 1;
inline constexpr int kMaxTableSize = 100;

}  // namespace tessely
