#include "content/PageScanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "content/AsciiText.h"
#include "content/HtmlText.h"
#include "content/Url.h"

namespace tessely {

namespace {

constexpr std::string_view kPlaceholder = "@TESSELYLINKATTATCH@";
// A link text names a note; a few hundred characters say all there is to say, and the
// limit keeps a hostile selection (thousands of links sharing one huge text) small.
constexpr std::size_t kMaxLinkText = 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Quotes to blanks, line breaks out, blanks trimmed; lower case on request.
std::string CleanValue(std::string_view raw, bool lowerCase) {
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        if (c == '\r' || c == '\n') continue;
        if (c == '"' || c == '\'') c = ' ';
        out += lowerCase ? LowerAscii(c) : c;
    }
    return std::string(Trim(out));
}

// The address as a browser reads it: blanks around it and tabs and line breaks
// inside it dropped, character references decoded.
std::string AddressOf(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (char c : Trim(raw)) {
        if (c != '\r' && c != '\n' && c != '\t') out += c;
    }
    return std::string(Trim(DecodeHtmlEntities(out)));
}

struct Pattern {
    std::string_view tag;
    std::string_view attribute;
    int kind;
};

// The order in which references are listed, and so captured.
constexpr std::array<Pattern, 7> kPatterns = {{
    {"img", "src", PageReference::kPicture},
    {"link", "href", PageReference::kPicture},
    {"a", "href", PageReference::kHyperlink},
    {"?xml:stylesheet", "href", PageReference::kXmlStyleSheet},
    {"?xml-stylesheet", "href", PageReference::kXmlStyleSheet},
    {"bgsound", "src", PageReference::kSound},
    {"embed", "src", PageReference::kEmbedded},
}};

bool MakeReference(const HtmlAttribute& attribute, int kind, const std::string& base,
                   PageReference& ref) {
    if (!attribute.hasValue || attribute.value.empty()) return false;
    std::string value = CleanValue(attribute.value, true);
    if (value.empty() || value == "\\" || value == "/") return false;
    if (kind == PageReference::kHyperlink && value[0] == '#') return false;
    const std::string address = AddressOf(attribute.value);
    if (address.empty()) return false;
    // Script is not an address, a data: address already holds its bytes, and a mail
    // address is worth keeping only as a link.
    if (StartsWithNoCase(address, "javascript:") || StartsWithNoCase(address, "data:"))
        return false;
    if (kind != PageReference::kHyperlink && StartsWithNoCase(address, "mailto:")) return false;

    ref.kind = kind;
    ref.text = std::string(attribute.value);
    ref.position = attribute.valuePos;
    ref.length = attribute.value.size();
    ref.location = CombineUrl(base, address);
    if (kind != PageReference::kHyperlink) {
        std::size_t hash = ref.location.find('#');
        if (hash != std::string::npos) ref.location.erase(hash);
    }
    std::string_view file = value;
    file = file.substr(0, file.find_first_of("?#"));
    ref.isStyleSheet = file.ends_with(".css");
    ref.value = std::move(value);
    ref.replace = false;
    ref.replacement.clear();
    return true;
}

// Rewriting replaces a text only where it stands as a whole value: between quotes,
// blanks, parentheses, "=", "<" or ">" (or the ends of the page).
bool IsValueBoundary(unsigned char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '"':
        case '\'':
        case '(':
        case ')':
        case '=':
        case '<':
        case '>': return true;
        default: return false;
    }
}

// Finds whole-value occurrences of many texts in one pass (Aho-Corasick). The page is
// read as a stream of symbols in which every boundary byte c stands as [End, c, Begin],
// with Begin before the first byte and End after the last; a text t is searched as
// [Begin, t in the same form, End]. A match of that pattern is then exactly an
// occurrence of t with a boundary (or an end of the page) on either side, so the
// boundary test costs nothing extra and the scan stays linear whatever the texts hold.
class ValueMatcher {
public:
    struct Match {
        std::size_t begin;
        std::size_t end;
        std::size_t text;
    };

    explicit ValueMatcher(const std::vector<std::string_view>& texts) : m_texts(texts) {
        m_nodes.emplace_back();  // root
        m_nodes.emplace_back();  // after Begin
        m_nodes[1].depth = 1;
        m_afterBegin.fill(-1);
        for (std::size_t t = 0; t < texts.size(); ++t) Insert(texts[t], t);
        Link();
    }

    // Occurrences that do not overlap, in page order. Where several compete, the one
    // that ends first wins, and of those ending together the longest.
    std::vector<Match> Find(std::string_view page) const {
        std::vector<Match> matches;
        int state = 0;
        auto atEnd = [&](std::size_t end) {
            state = Step(state, kEnd);
            const Node& node = m_nodes[state];
            int found = node.text >= 0 ? state : node.dict;
            if (found >= 0) {
                const std::size_t t = static_cast<std::size_t>(m_nodes[found].text);
                matches.push_back({end - m_texts[t].size(), end, t});
                state = 0;
            }
        };
        state = Step(state, kBegin);
        const std::size_t n = page.size();
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(page[i]);
            if (state == 0) {
                // Nothing can start before the next boundary.
                while (i < n && !IsValueBoundary(static_cast<unsigned char>(page[i]))) ++i;
                if (i == n) break;
                c = static_cast<unsigned char>(page[i]);
            }
            if (IsValueBoundary(c)) {
                atEnd(i);
                state = Step(state, c);
                state = Step(state, kBegin);
            } else {
                state = Step(state, c);
            }
        }
        atEnd(n);
        return matches;
    }

private:
    static constexpr int kEnd = 256;
    static constexpr int kBegin = 257;

    struct Node {
        std::vector<std::pair<int, int>> next;  // (symbol, node), sorted by symbol
        int fail = 0;
        int dict = -1;  // nearest node on the fail chain that ends a text
        int text = -1;  // the text this node ends
        std::size_t depth = 0;
    };

    int Child(int node, int symbol) const {
        if (node == 0) return symbol == kBegin ? 1 : -1;
        if (node == 1) return m_afterBegin[static_cast<std::size_t>(symbol)];
        const auto& next = m_nodes[static_cast<std::size_t>(node)].next;
        auto it = std::lower_bound(next.begin(), next.end(), std::make_pair(symbol, -1));
        return it != next.end() && it->first == symbol ? it->second : -1;
    }

    int Step(int state, int symbol) const {
        for (;;) {
            int next = Child(state, symbol);
            if (next >= 0) return next;
            if (state == 0) return 0;
            state = m_nodes[static_cast<std::size_t>(state)].fail;
        }
    }

    int AddChild(int node, int symbol) {
        int existing = Child(node, symbol);
        if (existing >= 0) return existing;
        const int created = static_cast<int>(m_nodes.size());
        Node fresh;
        fresh.depth = m_nodes[static_cast<std::size_t>(node)].depth + 1;
        m_nodes.push_back(std::move(fresh));
        if (node == 1) {
            m_afterBegin[static_cast<std::size_t>(symbol)] = created;
        } else {
            auto& next = m_nodes[static_cast<std::size_t>(node)].next;
            next.insert(std::lower_bound(next.begin(), next.end(), std::make_pair(symbol, -1)),
                        {symbol, created});
        }
        m_order.push_back({node, symbol, created});
        return created;
    }

    void Insert(std::string_view text, std::size_t index) {
        int node = 1;
        for (char ch : text) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (IsValueBoundary(c)) {
                node = AddChild(node, kEnd);
                node = AddChild(node, c);
                node = AddChild(node, kBegin);
            } else {
                node = AddChild(node, c);
            }
        }
        node = AddChild(node, kEnd);
        m_nodes[static_cast<std::size_t>(node)].text = static_cast<int>(index);
    }

    // Fail links in breadth-first order: nodes sorted by depth, parents before children.
    void Link() {
        std::stable_sort(m_order.begin(), m_order.end(), [this](const Edge& a, const Edge& b) {
            return m_nodes[static_cast<std::size_t>(a.child)].depth <
                   m_nodes[static_cast<std::size_t>(b.child)].depth;
        });
        m_nodes[1].fail = 0;
        for (const Edge& e : m_order) {
            Node& child = m_nodes[static_cast<std::size_t>(e.child)];
            int fail = 0;
            if (e.parent != 0)
                fail = Step(m_nodes[static_cast<std::size_t>(e.parent)].fail, e.symbol);
            if (fail == e.child) fail = 0;
            child.fail = fail;
            const Node& target = m_nodes[static_cast<std::size_t>(fail)];
            child.dict = target.text >= 0 ? fail : target.dict;
        }
    }

    struct Edge {
        int parent;
        int symbol;
        int child;
    };

    std::vector<std::string_view> m_texts;
    std::vector<Node> m_nodes;
    std::array<int, 258> m_afterBegin{};
    std::vector<Edge> m_order;
};

std::string RemovePlaceholder(std::string text) {
    std::size_t at = text.find(kPlaceholder);
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        from = at + kPlaceholder.size();
        at = text.find(kPlaceholder, from);
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace

void CPageScanner::ScanPage(std::string_view text, const std::string& base,
                            bool captureBackgrounds) {
    m_base = base;
    m_references.clear();
    // One pass over the page; the references are then listed pattern by pattern.
    std::array<std::vector<PageReference>, kPatterns.size() + 1> found;
    HtmlTagReader reader(text, {"src", "href", "background"});
    HtmlTag tag;
    PageReference ref;
    while (reader.Next(tag)) {
        if (tag.closing) continue;
        for (std::size_t p = 0; p < kPatterns.size(); ++p) {
            if (!EqualsNoCase(tag.name, kPatterns[p].tag)) continue;
            const HtmlAttribute* a = tag.Find(kPatterns[p].attribute);
            if (a && MakeReference(*a, kPatterns[p].kind, m_base, ref)) found[p].push_back(ref);
            break;
        }
        if (captureBackgrounds) {
            const HtmlAttribute* a = tag.Find("background");
            if (a && MakeReference(*a, PageReference::kEmbedded, m_base, ref))
                found[kPatterns.size()].push_back(ref);
        }
    }
    std::size_t total = 0;
    for (const auto& list : found) total += list.size();
    m_references.reserve(total);
    for (auto& list : found) {
        for (auto& r : list) m_references.push_back(std::move(r));
    }
}

std::string CPageScanner::RewritePage(std::string_view text) const {
    // Each distinct text once, with the replacement of its first marked reference.
    std::vector<std::string_view> texts;
    std::vector<const std::string*> replacements;
    std::unordered_map<std::string_view, std::size_t> seen;
    for (const PageReference& ref : m_references) {
        if (!ref.replace || ref.text.empty()) continue;
        if (seen.emplace(ref.text, texts.size()).second) {
            texts.push_back(ref.text);
            replacements.push_back(&ref.replacement);
        }
    }
    if (texts.empty()) return RemovePlaceholder(std::string(text));

    // Built once from the original page, so a replacement is never searched again.
    const std::vector<ValueMatcher::Match> matches = ValueMatcher(texts).Find(text);
    std::string out;
    out.reserve(text.size() + matches.size() * 16);
    std::size_t from = 0;
    for (const ValueMatcher::Match& m : matches) {
        out.append(text.substr(from, m.begin - from));
        out += *replacements[m.text];
        from = m.end;
    }
    out.append(text.substr(from));
    // Hyperlink replacements carry the placeholder so that no other text is found inside
    // them; its work is done.
    return RemovePlaceholder(std::move(out));
}

std::vector<std::pair<std::string, std::string>> CollectLinks(std::string_view selection,
                                                              const std::string& base) {
    std::vector<std::pair<std::string, std::string>> links;
    HtmlTagReader reader(selection, {"href"});
    HtmlTag tag;
    // Both searches only move forward, so many links sharing one text stay linear.
    std::size_t close = 0;
    bool haveClose = false;
    std::size_t lastGtFor = std::string_view::npos, lastGt = 0;
    while (reader.Next(tag)) {
        if (tag.closing || !EqualsNoCase(tag.name, "a")) continue;
        const HtmlAttribute* a = tag.Find("href");
        if (!a || !a->hasValue) continue;
        const std::string value = CleanValue(a->value, false);
        if (value.empty() || value[0] == '#' || value == "\\" || value == "/") continue;
        std::string address = CombineUrl(base, AddressOf(value));
        if (!IsHttpUrl(address)) continue;

        std::string linkText;
        if (tag.terminated) {
            const std::size_t start = tag.end;
            if (!haveClose || close < start) {
                close = selection.find("</", start);
                haveClose = true;
            }
            const std::size_t stop = close == std::string_view::npos ? selection.size() : close;
            if (lastGtFor != stop) {
                // The start tag's own ">" lies before stop, so this never searches far.
                lastGt = selection.rfind('>', stop == 0 ? 0 : stop - 1);
                lastGtFor = stop;
            }
            // Everything up to the last ">" drops the tags nested in the link.
            std::size_t from = std::max(start, lastGt == std::string_view::npos ? 0 : lastGt + 1);
            if (from > stop) from = stop;
            std::size_t count = std::min(stop - from, kMaxLinkText);
            // Never cut a UTF-8 sequence in two.
            if (count < stop - from) {
                while (count > 0 &&
                       (static_cast<unsigned char>(selection[from + count]) & 0xC0) == 0x80)
                    --count;
            }
            linkText = std::string(selection.substr(from, count));
            std::size_t cr = linkText.find('\r');
            if (cr != std::string::npos) linkText.erase(cr, 1);
            std::size_t lf = linkText.find('\n');
            if (lf != std::string::npos) linkText.erase(lf, 1);
        }
        links.emplace_back(std::move(address), std::move(linkText));
    }
    return links;
}

}  // namespace tessely
