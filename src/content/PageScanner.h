#pragma once
// Finds the references of an HTML page (pictures, style sheets, links, sounds,
// embedded objects) and rewrites them.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessely {

struct PageReference {
    enum Kind { kPicture = 0, kHyperlink = 1, kXmlStyleSheet = 2, kSound = 3, kEmbedded = 4 };
    int kind = kPicture;
    std::string value;         // cleaned: quotes to blanks, no line breaks, trimmed, lower case
    std::string text;          // exactly as written in the page; what rewriting replaces
    std::string location;      // absolute address (query kept, fragment dropped)
    std::size_t position = 0;  // of text in the scanned page
    std::size_t length = 0;
    bool replace = false;
    std::string replacement;
    bool isStyleSheet = false;
};

class CPageScanner {
public:
    // Empties the list and scans the whole text. captureBackgrounds adds "background"
    // attributes (kind 4).
    void ScanPage(std::string_view text, const std::string& base, bool captureBackgrounds);
    std::vector<PageReference>& References() { return m_references; }
    const std::string& Base() const { return m_base; }
    // The page with every marked reference replaced where it stands as a whole value.
    std::string RewritePage(std::string_view text) const;

private:
    std::string m_base;
    std::vector<PageReference> m_references;
};

// The links (absolute address, link text) in an HTML selection, in order.
std::vector<std::pair<std::string, std::string>> CollectLinks(std::string_view selection,
                                                              const std::string& base);

}  // namespace tessely
