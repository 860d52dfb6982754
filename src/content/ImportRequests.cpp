/*
 * Turns what the browser, the file list and the import dialog hand over into CImportRequest
 * values, and none of it touches an import queue or a note. RequestFor is where capture and
 * typed-address requests choose between a local file and a remote address, so in both a "file:"
 * address becomes an absolute path or an empty location. LinkRequests serves both a type 3 capture
 * and a selection: it keeps each address once and stops at kMaxSelectionLinks. The other functions
 * are stateless helpers for the dialog: address checking, "*" expansion, site and filter matching,
 * and path-length checks.
 */
#include "content/ImportRequests.h"

#include <optional>
#include <set>

#include "content/AsciiText.h"
#include "content/NoteImporter.h"
#include "content/PageScanner.h"
#include "content/Url.h"

namespace tessely {

namespace {

// One request for an address the browser or the user gave.
CImportRequest RequestFor(const std::string& address, int remoteSourceType) {
    CImportRequest request;
    if (StartsWithNoCase(address, "file:")) {
        // Only an absolute path names a file: a relative one would depend on where Tessely
        // happened to start.
        request.location = FileUrlToPath(address);
        // An empty location marks the request as unusable; RequestsFromCapture and
        // CheckTypedAddress both test for it and drop the request.
        if (request.location.empty() || request.location[0] != '/') request.location.clear();
        request.sourceType = kSourceLocalFile;
    } else {
        request.location = address;
        request.sourceType = remoteSourceType;
    }
    return request;
}

// Requests for the http and https links of html, at most kMaxSelectionLinks, each address once.
std::vector<CImportRequest> LinkRequests(const std::string& html, const std::string& base) {
    std::vector<CImportRequest> requests;
    std::set<std::string> seen;
    // Only a web page's own address resolves relative links; a local one must not.
    const std::string webBase = IsHttpUrl(base) ? base : std::string();
    for (auto& [address, text] : CollectLinks(html, webBase)) {
        // Links that are not http or https are skipped before they are counted, so they never use
        // up the cap; a repeated address keeps the link text of its first occurrence.
        if (!IsHttpUrl(address) || !seen.insert(address).second) continue;
        CImportRequest request;
        request.location = std::move(address);
        request.title = std::move(text);
        request.sourceType = kSourceWebPage;
        requests.push_back(std::move(request));
        // Tested after the push, so the result holds at most kMaxSelectionLinks requests.
        if (requests.size() >= kMaxSelectionLinks) break;
    }
    return requests;
}

}  // namespace

std::vector<CImportRequest> RequestsFromCapture(const std::string& address,
                                                const std::string& caption, int type) {
    // With type 3, caption carries the HTML and address serves as the base for its relative links;
    // every other type, 0 included, is a web page unless it is 2.
    if (type == 3) return LinkRequests(caption, address);
    CImportRequest request = RequestFor(address, type == 2 ? kSourceSingleFile : kSourceWebPage);
    if (request.location.empty()) return {};
    request.title = caption;
    return {std::move(request)};
}

std::vector<CImportRequest> RequestsFromSelection(const std::string& address,
                                                  const std::string& title,
                                                  const std::string& html) {
    std::vector<CImportRequest> links = LinkRequests(html, address);
    if (!links.empty()) return links;
    // A selection without usable links falls back to a type 0 capture, so the page itself is
    // requested under the given title.
    return RequestsFromCapture(address, title, 0);
}

std::vector<CImportRequest> RequestsFromFiles(const std::vector<std::string>& paths,
                                              std::vector<std::string>* refused) {
    std::vector<CImportRequest> requests;
    for (const std::string& path : paths) {
        // Empty paths are dropped silently and are not listed in refused.
        if (path.empty()) continue;
        if (IsPathTooLong(path)) {
            if (refused) refused->push_back(path);
            continue;
        }
        CImportRequest request;
        request.location = path;
        request.sourceType = kSourceLocalFile;
        request.title = GetPageTitle(path);
        requests.push_back(std::move(request));
    }
    return requests;
}

CImportRequest RequestForTypedAddress(const std::string& address) {
    // Untitled: the note is named after the page's own title once it has arrived.
    return RequestFor(address, kSourceTypedAddress);
}

std::optional<std::string> CheckTypedAddress(const std::string& typed) {
    const std::size_t first = typed.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    // Trims surrounding blanks, e.g. "  example.org/a\n" becomes "example.org/a"; text that still
    // holds a blank inside, like "hello world", is refused next.
    const std::string text = typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1);
    if (text.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
    if (StartsWithNoCase(text, "file:") || text[0] == '/') {
        // A bare absolute path such as "/home/u/a.htm" always passes here; only a "file:" address
        // can fail, when it does not decode to an absolute path.
        if (RequestFor(text, kSourceTypedAddress).location.empty()) return std::nullopt;
        return text;
    }
    // "example.org/page" means the web page; a word alone ("notes") is no address, and
    // another scheme ("mailto:x", "javascript:x") none that can be imported.
    const std::size_t colon = text.find(':');
    const std::size_t portEnd = text.find('/', colon);
    const bool port = colon != std::string::npos && portEnd > colon + 1 &&
                      text.find_first_not_of("0123456789", colon + 1) >= portEnd;
    const bool schemeGiven = colon != std::string::npos && !port;
    const std::string address = schemeGiven ? text : "http://" + text;
    Url url;
    if (!ParseUrl(address, url) || (url.scheme != "http" && url.scheme != "https") ||
        url.host.empty()) {
        return std::nullopt;
    }
    if (!schemeGiven && url.host.find('.') == std::string::npos && url.host != "localhost" &&
        url.host.front() != '[') {
        return std::nullopt;
    }
    return address;
}

std::vector<std::string> ExpandAddress(const std::string& address, const std::string& values) {
    const std::size_t star = address.find('*');
    std::vector<std::string> addresses;
    // A "*" as the first character does not count, so such an address is returned unexpanded.
    if (star != std::string::npos && star > 0) {
        std::size_t at = 0;
        while (at < values.size()) {
            const std::size_t start = values.find_first_not_of(" ,;", at);
            if (start == std::string::npos) break;
            std::size_t end = values.find_first_of(" ,;", start);
            if (end == std::string::npos) end = values.size();
            // As many pages as a selection may bring, however many values are typed.
            if (addresses.size() >= kMaxSelectionLinks) break;
            const std::string value = values.substr(start, end - start);
            std::string expanded;
            for (char c : address) {
                if (c == '*') {
                    expanded += value;
                } else {
                    expanded += c;
                }
            }
            addresses.push_back(std::move(expanded));
            at = end;
        }
    }
    // With no values, or only separators, the address itself comes back with its "*" still in it.
    if (addresses.empty()) addresses.push_back(address);
    return addresses;
}

std::string SiteOf(const std::string& location) {
    const std::size_t slash = location.find_last_of("/\\");
    // For "/home/u/site/page.htm" the site is "/home/u/site".
    return slash == std::string::npos ? location : location.substr(0, slash);
}

bool MatchesFilter(const std::string& title, const std::string& location,
                   const std::string& filter) {
    if (filter.empty()) return true;
    // Both sides are lowered, so "Tess" matches a title "tessely notes".
    const std::string wanted = LowerAscii(filter);
    return LowerAscii(title).find(wanted) != std::string::npos ||
           LowerAscii(location).find(wanted) != std::string::npos;
}

bool IsPathTooLong(const std::string& path) {
    if (path.size() > kMaxPathBytes) return true;
    std::size_t start = 0;
    // Splits at "/"; the test runs while start <= size so the last name is checked too. For "/a/b"
    // the names are "", "a" and "b"; empty names from "//" have length 0 and pass.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end - start > kMaxNameBytes) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace tessely
