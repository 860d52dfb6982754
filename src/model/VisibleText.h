#pragma once
// The text a reader sees in an HTML page, for the search: words inside tags, attribute
// values, comments, scripts and style sheets are not text. Character references are decoded
// to UTF-8, and every tag but the inline ones (b, span, a, ...) becomes a blank, so that the
// words of two paragraphs never run together while "<b>T</b>essely" still reads "Tessely".

#include <string>
#include <string_view>

namespace tessely {

// Appends the visible text of html to out. One pass, linear in the page's length whatever it
// holds.
void AppendVisibleText(std::string_view html, std::string& out);

// Whether a stored note's content of this type (its extension) is an HTML page.
bool IsHtmlNoteType(std::string_view ext);

}  // namespace tessely
