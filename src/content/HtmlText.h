#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tessely {

// The text of the page's <title> element, in its own case, entities decoded and
// blanks collapsed; empty when there is none.
std::string GetHtmlTitle(std::string_view html);

// UTF-16 pages (FF FE first) are worked on as UTF-8 and converted back.
bool IsUtf16LePage(std::string_view bytes);
std::string Utf16LePageToUtf8(std::string_view bytesAfterMark);
std::string Utf8ToUtf16LePage(std::string_view utf8);  // with FF FE in front

// &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric references (&#39; &#x27;) decoded
// to UTF-8; anything else stays as written. A numeric reference to no character
// (0, a surrogate, beyond U+10FFFF) becomes U+FFFD.
std::string DecodeHtmlEntities(std::string_view text);

// An attribute of a tag, as a browser's tokenizer reads it.
struct HtmlAttribute {
    std::string_view name;     // as written
    std::string_view value;    // as written, without its quotes
    std::size_t valuePos = 0;  // where value stands in the text
    bool hasValue = false;     // false for a bare name or a quoted value that never ends
};

struct HtmlTag {
    std::string_view name;    // as written; a processing instruction's begins with "?"
    bool closing = false;     // "</name ...>"
    std::size_t begin = 0;    // the "<"
    std::size_t end = 0;      // just past the ">", or the end of the text
    bool terminated = false;  // the ">" was there
    // For script, style, textarea, title and xmp: where their "</name" starts, or npos
    // when it never comes. Their content holds no tags.
    std::size_t rawTextEnd = std::string_view::npos;
    std::vector<HtmlAttribute> attributes;  // only the wanted ones, each the first of its name

    // The wanted attribute of that name (lower case), or null.
    const HtmlAttribute* Find(std::string_view lowerName) const;
};

// Walks the tags of a page in order, in one pass over the text. Comments, doctypes
// and the content of the raw-text elements are passed over; a quoted attribute value
// may hold ">"; a quote that never closes runs to the end of the text, as it does in
// a browser.
class HtmlTagReader {
public:
    // wanted: lower-case names of the attributes to keep; each name must outlive the reader.
    HtmlTagReader(std::string_view html, std::initializer_list<std::string_view> wanted);
    // False once no tag is left.
    bool Next(HtmlTag& tag);

private:
    void ReadAttributes(std::size_t pos, HtmlTag& tag);

    std::string_view m_html;
    std::vector<std::string_view> m_wanted;
    std::size_t m_pos = 0;
};

}  // namespace tessely
