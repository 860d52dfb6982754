#pragma once
// Addresses that the note view understands itself: links to other notes
// ("tessely:42 = Title"), the command links of its status pages, and the request to
// open an address in the desktop's browser. Also builds the status pages.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessely {

// What a status page's links ask of the import queue.
enum class BrowserCommand {
    kImportAllCancel,          // "ImportAllICancel": cancel every running import
    kQueueAllLater,            // "QueueAllImporteLater": queued notes wait for later
    kScheduledAllNow,          // "SheduleAllImporteNow": scheduled notes import now
    kFailedAllLater,           // "FailAllImporteLater"
    kFailedAllNow,             // "FailAllImporteNow"
    kCancelImporting,          // "CancelImporting": this note
    kImportLater,              // "ImporteLater": this note
    kImportNow,                // "ImporteNow": this note
    kImportAllDeleteNotes,     // "ImportAllDeleteNotes": delete the notes being imported
    kQueueAllDeleteNotes,      // "QueueAllDeleteNotes"
    kScheduledAllDeleteNotes,  // "SheduleAllDeleteNotes"
    kFailedAllDeleteNotes,     // "FailAllDeleteNotes"
    kDeleteTheNote,            // "DeleteTheNote": this note
    // The page shown for a linked file the view cannot show offers the desktop's program.
    kOpenWithDefault,  // "OpenWithDefault": this note
};

// The command a word names, compared without regard to ASCII case.
std::optional<BrowserCommand> FindCommandWord(std::string_view word);
// The word as the status texts write it.
std::string_view CommandWord(BrowserCommand command);
// Whether the command acts on the page's own note rather than on a whole import group.
bool CommandNeedsNote(BrowserCommand command);

// Note links. The scheme is compared without regard to case; what follows the first
// "=" is the target's title and does not count. Percent escapes are decoded first.
// nullopt for anything but a decimal ID (blanks around it allowed) that fits 32 bits.
bool HasNoteScheme(std::string_view address);
std::optional<std::uint32_t> ParseNoteLink(std::string_view address);
// "tessely:<id> = <title>", as the link dialog writes it.
std::string MakeNoteLink(std::uint32_t id, std::string_view title);
// Gives the note links of an HTML page (href attributes) the IDs that newId maps them to
// (notes copied together into another place keep their links to each other). Only the IDs
// change: the page's text, comments, scripts, style sheets and the links' titles stay as
// written. True when something changed.
bool RemapNoteLinks(std::string& html,
                    const std::function<std::optional<std::uint32_t>(std::uint32_t)>& newId);

// Command links of status pages: "tessely:command/<token>/<word>". The token is the
// one the page was built with; the view honours a link only when it matches.
std::string MakeCommandLink(std::string_view token, BrowserCommand command);
struct CommandLink {
    std::string token;
    BrowserCommand command;
};
std::optional<CommandLink> ParseCommandLink(std::string_view address);

// A request to show an address in the desktop's browser: "tessely:open/<address,
// percent-encoded>". Status pages write their "tsl<address>" links this way.
std::string MakeOpenLink(std::string_view address);
// The address, or nullopt when this is no open link.
std::optional<std::string> ParseOpenLink(std::string_view address);

// & < > " and ' as character references.
std::string EscapeHtml(std::string_view text);

// The language text of the status page for an import state, or 0 when the state
// shows an empty page (no import, cancel requested, being deleted).
int StatusTextId(int importState);

// A whole status page: the format's "%s" filled in order with the location, the
// location again and the error text, each HTML-escaped; "%%" is a percent sign.
// Relative links to command words become command links with token, "tsl<address>"
// links become open links. Pages carry no script and load nothing.
std::string BuildStatusPage(std::string_view format, std::string_view location,
                            std::string_view errorText, std::string_view token);
// The page shown for no note: the same frame with an empty body.
std::string EmptyStatusPage();

}  // namespace tessely
