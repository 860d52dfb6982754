#pragma once
#include <string>
#include <string_view>

namespace tessely {

// The text of the page's <title> element, in its own case, entities decoded and
// blanks collapsed; empty when there is none.
std::string GetHtmlTitle(std::string_view html);

// UTF-16 pages (FF FE first) are worked on as UTF-8 and converted back.
bool IsUtf16LePage(std::string_view bytes);
std::string Utf16LePageToUtf8(std::string_view bytesAfterMark);
std::string Utf8ToUtf16LePage(std::string_view utf8);  // with FF FE in front

}  // namespace tessely
