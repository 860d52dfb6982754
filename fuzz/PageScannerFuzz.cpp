// libFuzzer target: any bytes as a web page through the page scanner with every
// reference marked for rewriting, the link collector, the title reader, the address
// helpers and the UTF-16 page conversion. Besides not crashing:
// - every reference's text stands in the page where the reference says;
// - the positioned links lie in the page, in order, and never overlap;
// - an address that parses formats to one that parses to the same address;
// - valid UTF-8 survives the trip through UTF-16, and any UTF-16 comes out valid UTF-8.
//
// The first byte chooses the base address and whether backgrounds are captured; with
// its top bit set the base is the input's first line instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/HtmlText.h"
#include "content/PageCharset.h"
#include "content/PageLinks.h"
#include "content/PageScanner.h"
#include "content/Url.h"
#include "model/Utf.h"

using namespace tessely;

namespace {

const char* const kBases[] = {
    "http://ex.com/dir/page.html",
    "https://[::1]:8443/a/b?q",
    "file:///home/u/page.html",
    "/home/u/pages/page.html",
    "",
};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckUrlRoundTrip(std::string_view text) {
    Url url;
    if (!ParseUrl(text, url)) return;
    const std::string once = FormatUrl(url);
    Url again;
    Check(ParseUrl(once, again));
    // Surrounding blanks are dropped on parsing, so a text that ends in one after an
    // empty query or fragment was cut need not come back the same.
    if (!once.empty() && static_cast<unsigned char>(once.back()) > 0x20) {
        Check(FormatUrl(again) == once);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned flags = data[0];
    std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string base = kBases[flags % (sizeof kBases / sizeof kBases[0])];
    if (flags & 0x80) {
        const std::size_t newline = page.substr(0, 256).find('\n');
        if (newline != std::string_view::npos) {
            base = std::string(page.substr(0, newline));
            page.remove_prefix(newline + 1);
        }
    }
    const bool backgrounds = (flags & 0x40) != 0;

    CPageScanner scanner;
    scanner.ScanPage(page, base, backgrounds);
    std::size_t index = 0;
    for (PageReference& ref : scanner.References()) {
        Check(ref.position <= page.size() && ref.length <= page.size() - ref.position);
        Check(page.substr(ref.position, ref.length) == ref.text);
        Check(!ref.text.empty());
        ref.replace = true;
        if (ref.kind == PageReference::kHyperlink && ref.location.size() > 3) {
            const std::size_t cut = ref.location.size() - 3;
            ref.replacement =
                ref.location.substr(0, cut) + "@TESSELYLINKATTATCH@" + ref.location.substr(cut);
        } else {
            ref.replacement = "tsl" + std::to_string(index++);
        }
    }
    scanner.RewritePage(page);

    std::vector<PageLink> links = ScanPageLinks(page, base);
    std::size_t end = 0;
    for (PageLink& link : links) {
        Check(link.position <= page.size() && link.length <= page.size() - link.position);
        if (link.place != PageLink::Place::kInsert) {
            Check(link.position >= end);
            end = link.position + link.length;
        }
        link.replace = true;
        link.replacement = "tsl \"'&,>" + link.address;
    }
    RewritePageLinks(page, links);
    ToUtf8(page.substr(0, 256), DeclaredPageCharset(page));

    for (const auto& [address, text] : CollectLinks(page, base)) {
        Check(IsHttpUrl(address));
        (void)text;
    }
    GetHtmlTitle(page);

    const std::string reference(page.substr(0, 4096));
    CombineUrl(base, reference);
    CheckUrlRoundTrip(base);
    CheckUrlRoundTrip(reference);
    CheckUrlRoundTrip(CombineUrl(base, reference));
    FileUrlToPath(reference);

    if (IsValidUtf8(page)) {
        const std::string utf16 = Utf8ToUtf16LePage(page);
        Check(IsUtf16LePage(utf16));
        Check(Utf16LePageToUtf8(std::string_view(utf16).substr(2)) == page);
    }
    Check(IsValidUtf8(Utf16LePageToUtf8(page)));
    return 0;
}
