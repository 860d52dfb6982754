/*
 * Lookups and formatting over the constant tables in the header: colours to "#RRGGBB" text and to
 * palette slots, point sizes to page sizes, block tags to paragraph formats, and stored date
 * patterns to list rows. FormatDate passes each conversion to strftime one at a time so it can
 * apply the "%#" no-zero flag. No function keeps state.
 */
#include "views/EditorValues.h"

#include <algorithm>
#include <cmath>

namespace tessely {

std::string ColourText(int red, int green, int blue) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#000000";
    int parts[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        int v = std::clamp(parts[i], 0, 255);
        // High nibble then low nibble: for 200, 200 >> 4 is 12 ('C') and 200 & 15 is 8, so the
        // part is written "C8".
        text[1 + 2 * i] = kDigits[v >> 4];
        text[2 + 2 * i] = kDigits[v & 15];
    }
    return text;
}

int PaletteIndexOf(int rgb) {
    // Masking drops any bits above the low 24 before comparing with Rgb().
    rgb &= 0xFFFFFF;
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        if (kPalette[i].Rgb() == rgb) return static_cast<int>(i);
    }
    return -1;
}

int PageSizeForPoints(double points) {
    int best = 0;
    for (std::size_t i = 1; i < kFontSizePoints.size(); ++i) {
        // Strict less-than keeps the earlier entry on a tie: 11 points is 1 away from both 10 and
        // 12, so index 1 wins and page size 2 is returned.
        if (std::fabs(kFontSizePoints[i] - points) < std::fabs(kFontSizePoints[best] - points))
            best = static_cast<int>(i);
    }
    // The table index starts at 0 and page sizes start at 1.
    return best + 1;
}

int ParagraphFormatIndex(std::string_view tag) {
    if (tag.empty() || tag == "div") return 0;
    for (std::size_t i = 0; i < kParagraphFormats.size(); ++i) {
        if (kParagraphFormats[i].tag == tag) return static_cast<int>(i);
    }
    return -1;
}

int DefaultDatePattern(std::string_view stored) {
    for (std::size_t i = 0; i < kDatePatterns.size(); ++i) {
        if (stored == kDatePatterns[i]) return static_cast<int>(i);
    }
    return 0;
}

std::string FormatDate(std::string_view pattern, const std::tm& time) {
    constexpr std::size_t kMaxBytes = 127;
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        // A '%' as the last character is copied as a literal; "%#" at the very end appends nothing
        // and stops the loop.
        bool noZero = pattern[i + 1] == '#';
        if (noZero) ++i;
        if (i + 1 >= pattern.size()) break;
        char spec = pattern[++i];
        if (spec == '%') {
            out += '%';
            continue;
        }
        const char format[3] = {'%', spec, '\0'};
        char buffer[128];
        std::size_t n = std::strftime(buffer, sizeof buffer, format, &time);
        std::string part(buffer, n);
        if (noZero) {
            std::size_t zeros = 0;
            while (zeros + 1 < part.size() && part[zeros] == '0') ++zeros;
            part.erase(0, zeros);
        }
        out += part;
    }
    if (out.size() > kMaxBytes) {
        std::size_t cut = kMaxBytes;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    return out;
}

}  // namespace tessely
