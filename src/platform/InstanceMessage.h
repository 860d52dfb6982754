#pragma once
// One request from another process to the running instance: a second start, the browser
// integration or tessely-cli. On the wire each message is one compact JSON object on one line,
// its members in name order:
//
//   {"kind":"show"}
//   {"arguments":["-Automation"],"kind":"open","paths":["/abs/a.tsl"]}
//   {"kind":"AddNoteFromIE","title":"Caption","type":0,"url":"https://..."}
//   {"kind":"AddNoteFromIE","page":"<html>...","title":"Caption","type":0,"url":"https://..."}
//   {"html":"<a href=...>","kind":"AddSelectFromIE","title":"Caption","url":"https://..."}
//   {"kind":"AddNotesFromFiles","paths":["/abs/file.pdf"]}
//   {"kind":"StartImport"}
//
// Texts are UTF-8; the encoder writes characters above U+007F as they are and escapes '"',
// '\' and the control characters below U+0020 only, so every sender writes the same bytes.
//
// Unknown members, whatever they hold, are ignored so that newer senders still reach older
// instances; when a member appears twice the last one counts. A missing required member, a
// member of the wrong type, an unknown kind, a relative path, a line over kMaxLineBytes, JSON
// nested deeper than kMaxNesting, and anything that is not strict JSON in UTF-8 are refused. An
// escaped UTF-16 surrogate without its partner (browsers send those for broken page text)
// becomes U+FFFD rather than costing the whole message.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessely {

class InstanceMessage {
public:
    enum class Kind {
        Show,               // bring the main window to the front
        Open,               // open notebooks handed over by a second start
        AddNoteFromIE,      // queue a page (or, type 3, every link of the HTML in title)
        AddSelectFromIE,    // queue a captured selection
        AddNotesFromFiles,  // import local files at once
        StartImport,        // hand the queued pages and selections to the main frame
    };

    // Longest line accepted, without its newline.
    // Room for a page as the browser shows it (the "page" member).
    static constexpr std::size_t kMaxLineBytes = 16 * 1024 * 1024;
    // Deepest nesting of objects and lists accepted, the message object included.
    static constexpr std::size_t kMaxNesting = 1024;

    Kind kind = Kind::Show;
    // Open: notebook paths; AddNotesFromFiles: file paths. Always absolute.
    std::vector<std::string> paths;
    // Open: the second start's other arguments (switches), for the first instance to honour.
    std::vector<std::string> arguments;
    // AddNoteFromIE, AddSelectFromIE: the page address.
    std::string url;
    // AddNoteFromIE, AddSelectFromIE: the caption (with AddNoteFromIE type 3 it holds HTML).
    std::string title;
    // AddSelectFromIE: the HTML of the selection, may be empty.
    std::string html;
    // AddNoteFromIE: the page as the browser holds it ("capture as shown"), to be captured
    // in place of a download of url; empty means fetch url. Written only when not empty.
    std::string page;
    // AddNoteFromIE: 0 web page, 2 a single file, 3 title holds HTML whose links are wanted.
    int type = 0;

    static InstanceMessage MakeShow();
    static InstanceMessage MakeOpen(std::vector<std::string> paths,
                                    std::vector<std::string> arguments = {});
    static InstanceMessage MakeAddNoteFromIE(std::string url, std::string title, int type = 0,
                                             std::string page = {});
    static InstanceMessage MakeAddSelectFromIE(std::string url, std::string title,
                                               std::string html);
    static InstanceMessage MakeAddNotesFromFiles(std::vector<std::string> paths);
    static InstanceMessage MakeStartImport();

    // The wire name of a kind ("show", "open", "AddNoteFromIE", ...).
    static std::string_view KindName(Kind kind);

    // One line of compact JSON ending in '\n'. Empty when the line would exceed kMaxLineBytes
    // or a text is not valid UTF-8 (a receiver could only mangle it).
    std::string Encode() const;
    // Reads one line (a trailing "\n" or "\r\n" is allowed). Nothing when the line is refused;
    // error, when given, then says why (for logs, not for users). Takes time linear in the
    // line's length and never recurses, whatever the line holds.
    static std::optional<InstanceMessage> Decode(std::string_view line,
                                                 std::string* error = nullptr);

    bool operator==(const InstanceMessage&) const = default;
};

}  // namespace tessely
