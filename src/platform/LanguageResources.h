#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tessely {

// One argument of a checked format: a text or an integer of any width. Implicit on purpose,
// so that Format(id, count, title) reads like printf. A text argument is only viewed: it must
// outlive the call.
class FormatArg {
public:
    FormatArg(const char* text) : text_(text ? text : "") {}
    FormatArg(std::string_view text) : text_(text) {}
    FormatArg(const std::string& text) : text_(text) {}

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value)
        : isText_(false), isSigned_(std::is_signed_v<T>) {
        if constexpr (std::is_signed_v<T>) {
            signed_ = value;
        } else {
            unsigned_ = value;
        }
    }

    bool IsText() const { return isText_; }
    std::string_view TextValue() const { return text_; }
    // Decimal digits of an integer argument, without sign.
    std::string Digits() const;
    bool IsNegative() const { return !isText_ && isSigned_ && signed_ < 0; }
    std::string ToString() const;

private:
    bool isText_ = true;
    bool isSigned_ = false;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    std::string_view text_;
};

// printf-style formatting that never trusts the format. The format is parsed here; only
// %%, %s and the integer conversions d, i and u (with ignored length modifiers such as l or
// ll), the flags "-0+ ", a width and a precision are understood. An integer conversion prints
// the argument's own value whatever its modifier says. When the conversions do not match the
// arguments in number and kind, or the format holds anything else, the result is the format
// unchanged followed by each argument after a blank, so a translator's mistake shows up as
// odd text and never as a crash.
std::string FormatChecked(std::string_view format, std::span<const FormatArg> args);

// The kinds of arguments a format takes, one letter each: 'd' an integer, 's' a text.
// nullopt when FormatChecked would not accept the format with any arguments.
std::optional<std::string> FormatSignature(std::string_view format);

// The language texts, looked up by number. The file format, UTF-8, one entry a line:
//   NUMBER<TAB>text       with the escapes \n, \t and \\ inside the text
//   # comment             blank lines and lines starting with '#' are ignored
// A line that cannot be read is skipped and reported in Warnings(); a number given twice
// keeps its later text, also with a warning.
// Loading is not thread-safe; after loading, lookups from any thread are.
class LanguageResources {
public:
    // Loads "<resourceFolder>/Language/TSLRes.txt", or when that cannot be read,
    // "<resourceFolder>/Language/TSLEng.txt". Only the file loaded is used: a translation
    // replaces the English texts as a whole. False when neither can be read.
    bool Load(const std::string& resourceFolder);
    // Replaces all texts with those of one file; false (and nothing changed) when it
    // cannot be read.
    bool LoadFile(const std::string& path);
    // Replaces all texts with those parsed from content; name labels the warnings.
    void LoadFromString(std::string_view content, const std::string& name);

    // The text of a number, or an empty text when the number is missing.
    const std::string& Text(int id) const;
    bool Has(int id) const { return texts_.count(id) != 0; }
    std::size_t Count() const { return texts_.size(); }

    template <typename... Args>
    std::string Format(int id, const Args&... args) const {
        const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
        return FormatChecked(Text(id), list);
    }

    const std::string& LoadedPath() const { return loadedPath_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    std::unordered_map<int, std::string> texts_;
    std::string loadedPath_;
    std::vector<std::string> warnings_;
};

}  // namespace tessely
