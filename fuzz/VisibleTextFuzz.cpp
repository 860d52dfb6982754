// libFuzzer target: any bytes as a page through the search's visible-text filter and the
// note-link remapping. Besides not crashing:
// - the visible text is never longer than the page (a tag leaves one blank, a reference no
//   more bytes than it has);
// - a page without "<" or "&" is its own visible text;
// - remapping every link to itself changes nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "content/NoteLinks.h"
#include "model/KeywordMatch.h"
#include "model/VisibleText.h"

using namespace tessely;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    std::string visible;
    AppendVisibleText(page, visible);
    if (visible.size() > page.size()) __builtin_trap();
    if (page.find_first_of("<&") == std::string_view::npos && visible != page) __builtin_trap();
    KeywordMatcher({"tessely", "&amp;"}).MatchesPage(page);

    std::string html(page);
    if (RemapNoteLinks(html, [](std::uint32_t id) { return std::optional<std::uint32_t>(id); }) ||
        html != page) {
        __builtin_trap();
    }
    RemapNoteLinks(html, [](std::uint32_t id) { return std::optional<std::uint32_t>(id + 1); });
    return 0;
}
