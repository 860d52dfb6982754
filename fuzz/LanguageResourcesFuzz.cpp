// libFuzzer target: any bytes as a language-text file, loaded from memory and from a file.
// Besides not crashing:
// - both ways of loading keep the same texts and give the same warnings;
// - no more texts are kept than the file has lines, and every text is valid UTF-8;
// - every kept text, and a missing one, formats with any arguments, and with valid UTF-8
//   arguments the result is valid UTF-8 (a precision never cuts a character in two);
// - a format given arguments its conversions do not take comes out as the text followed
//   by the arguments, and FormatSignature names what the conversions take.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Utf.h"
#include "platform/LanguageResources.h"

using tessely::FormatArg;
using tessely::FormatChecked;
using tessely::FormatSignature;
using tessely::IsValidUtf8;
using tessely::LanguageResources;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string g_path;

// Text numbers the input may hold: the leading digits of each line, with a BOM skipped.
// Only the first lines count: formatting each text some twenty ways costs far more than
// loading, and a file the size of the shipped texts would otherwise run a hundred times
// slower than a small one.
std::vector<int> CandidateIds(std::string_view content) {
    std::vector<int> ids = {0, -1, std::numeric_limits<int>::max()};
    std::size_t lines = 0;
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    while (!content.empty() && lines++ < 32) {
        int id = 0;
        const auto [end, ec] = std::from_chars(content.data(), content.data() + content.size(), id);
        if (ec == std::errc()) ids.push_back(id);
        const std::size_t eol = content.find('\n');
        if (eol == std::string_view::npos) break;
        content.remove_prefix(eol + 1);
    }
    return ids;
}

// Arguments that match a signature ('d' integer, 's' text), cycling through edge values.
std::vector<FormatArg> ArgsFor(std::string_view kinds) {
    static const std::int64_t integers[] = {0, -1, 42, std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max()};
    static const char* const texts[] = {"", "a", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80x",
                                        "%s %d %%"};
    std::vector<FormatArg> args;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == 'd') {
            args.emplace_back(integers[i % std::size(integers)]);
        } else {
            args.emplace_back(texts[i % std::size(texts)]);
        }
    }
    return args;
}

std::string Fallback(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out(format);
    for (const FormatArg& arg : args) {
        if (!out.empty()) out += ' ';
        out += arg.ToString();
    }
    return out;
}

void CheckText(const LanguageResources& texts, int id) {
    const std::string& text = texts.Text(id);
    Check(texts.Has(id) || text.empty());
    Check(IsValidUtf8(text));

    // The common call shapes, whatever the text holds.
    const std::string utf8 = "\xE2\x82\xAC\xE2\x82\xAC\xC3\xA4";
    Check(IsValidUtf8(texts.Format(id)));
    Check(IsValidUtf8(texts.Format(id, 7)));
    Check(IsValidUtf8(texts.Format(id, utf8)));
    Check(IsValidUtf8(texts.Format(id, -3, utf8)));
    Check(IsValidUtf8(texts.Format(id, utf8, std::numeric_limits<std::uint64_t>::max())));
    Check(IsValidUtf8(texts.Format(id, "", utf8, std::numeric_limits<std::int64_t>::min())));
    // Text that is not UTF-8 must not crash a precision either.
    texts.Format(id, std::string_view("\x80\x80\x80\xFF\xC3", 5));

    const std::optional<std::string> kinds = FormatSignature(text);
    if (!kinds) {
        Check(texts.Format(id, 1) == text + " 1");
        return;
    }
    const std::vector<FormatArg> args = ArgsFor(*kinds);
    Check(IsValidUtf8(FormatChecked(text, args)));
    // One argument too many, and (when it takes any) one too few.
    std::vector<FormatArg> more = args;
    more.emplace_back("extra");
    Check(FormatChecked(text, more) == Fallback(text, more));
    if (!args.empty()) {
        std::vector<FormatArg> fewer(args.begin(), args.end() - 1);
        Check(FormatChecked(text, fewer) == Fallback(text, fewer));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A file in memory when there is such a folder: rewriting one on disk for every
    // input is some forty times slower.
    for (const char* folder : {"/dev/shm", "/tmp"}) {
        std::string path = std::string(folder) + "/language_fuzz_XXXXXX";
        const int fd = ::mkstemp(path.data());
        if (fd < 0) continue;
        ::close(fd);
        g_path = path;
        break;
    }
    if (g_path.empty()) {
        std::perror("language_resources_fuzz: no temporary file");
        std::abort();
    }
    // Made anew for each input and removed after it: a run cut short by a finding or by
    // -fork's time limit runs no exit handlers, and /dev/shm keeps what is left there.
    std::remove(g_path.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);

    LanguageResources fromMemory;
    fromMemory.LoadFromString(content, g_path);
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        Check(static_cast<bool>(out.flush()));
    }
    LanguageResources fromFile;
    const bool loaded = fromFile.LoadFile(g_path);
    std::remove(g_path.c_str());
    Check(loaded);
    Check(fromFile.LoadedPath() == g_path);
    Check(fromFile.Count() == fromMemory.Count());
    Check(fromFile.Warnings() == fromMemory.Warnings());

    const std::size_t lines =
        static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1;
    Check(fromMemory.Count() <= lines);

    for (const int id : CandidateIds(content)) {
        Check(fromFile.Has(id) == fromMemory.Has(id));
        Check(fromFile.Text(id) == fromMemory.Text(id));
        CheckText(fromMemory, id);
    }
    return 0;
}
