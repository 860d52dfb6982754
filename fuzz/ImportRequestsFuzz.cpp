// libFuzzer target: any bytes as what the web browser or a user hands over for import: a
// captured page's address with a selection's HTML, and an address with "*" values. Besides
// not crashing:
// - a selection brings only http and https addresses, each once, at most kMaxSelectionLinks;
// - a "file:" capture gives an absolute local path or nothing;
// - an expanded address holds no "*" once values were used, and never more addresses than
//   the limit.
//
// The input is split at its first two NUL bytes into address, HTML and values.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "content/ImportRequests.h"
#include "content/NoteImporter.h"
#include "content/Url.h"

using namespace tessely;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

std::string_view NextPart(std::string_view& rest) {
    const std::size_t nul = rest.find('\0');
    std::string_view part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string address(NextPart(rest));
    const std::string html(NextPart(rest));
    const std::string values(rest);

    for (int kind = 0; kind < 2; ++kind) {
        const auto links = kind == 0 ? RequestsFromCapture(address, html, 3)
                                     : RequestsFromSelection(address, "title", html);
        if (kind == 0 || links.size() != 1 || links[0].title != "title") {
            Check(links.size() <= kMaxSelectionLinks);
            std::set<std::string> seen;
            for (const CImportRequest& request : links) {
                Check(IsHttpUrl(request.location));
                Check(request.sourceType == kSourceWebPage);
                Check(seen.insert(request.location).second);
            }
        }
    }
    for (const CImportRequest& request : RequestsFromCapture(address, "caption", 0)) {
        if (request.sourceType == kSourceLocalFile) {
            Check(!request.location.empty() && request.location[0] == '/');
        } else {
            Check(request.location == address);
        }
    }
    const auto expanded = ExpandAddress(address, values);
    Check(!expanded.empty() && expanded.size() <= kMaxSelectionLinks);
    if (expanded.size() > 1 || expanded[0] != address) {
        for (const std::string& one : expanded)
            Check(one.find('*') == std::string::npos || values.find('*') != std::string::npos);
    }
    return 0;
}
