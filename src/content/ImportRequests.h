#pragma once
// Where import requests come from before they become notes: the web browser's capture of a
// page or a selection, files handed over or dropped, and addresses typed in the import
// dialog; and the import dialog's helpers that work on a list of requests.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "content/ImportQueue.h"

namespace tessely {

// A selection's links beyond this many are left out: a page must not flood a notebook.
inline constexpr std::size_t kMaxSelectionLinks = 1000;
// Longest local path taken, and longest name in it (the file system's own limits).
inline constexpr std::size_t kMaxPathBytes = 4095;
inline constexpr std::size_t kMaxNameBytes = 255;

// A page captured in the browser ("AddNoteFromIE"): one request with caption as its title,
// or, with type 3, one per http or https link of the HTML in caption, titled by its link text.
// Type 2 marks a single file rather than a page. A "file:" address is decoded as a URL
// into a local path; an address is otherwise kept exactly as given.
std::vector<CImportRequest> RequestsFromCapture(const std::string& address,
                                                const std::string& caption, int type);
// A selection captured in the browser ("AddSelectFromIE"): one request per http or https
// link of html (relative links resolved against address), or one for the page itself
// when the selection holds no such link.
std::vector<CImportRequest> RequestsFromSelection(const std::string& address,
                                                  const std::string& title,
                                                  const std::string& html);
// Local files handed over or dropped: one request each, titled after the file. Paths that
// are too long for the file system are left out and listed in refused.
std::vector<CImportRequest> RequestsFromFiles(const std::vector<std::string>& paths,
                                              std::vector<std::string>* refused = nullptr);

// An address typed in the import dialog: a "file:" address becomes a local-file request
// (decoded as a URL), anything else a typed address. Its title is left empty, for the
// page's own.
CImportRequest RequestForTypedAddress(const std::string& address);
// A typed address ready for RequestForTypedAddress: an http or https address with a host,
// a "file:" address or absolute path of a file, or a host and path without a scheme (given
// "http://"). Nothing for text that is none of these ("hello world", "mailto:", "http://").
std::optional<std::string> CheckTypedAddress(const std::string& typed);
// The addresses one typed address stands for: with a "*" after its first character and
// values given, one address per value (values split at blanks, commas and semicolons) with
// every "*" replaced by it (at most kMaxSelectionLinks of them); otherwise the address itself.
std::vector<std::string> ExpandAddress(const std::string& address, const std::string& values);

// The "site" of a location for the select-by-site choice: the text up to its last "/" or
// "\" (the whole location when it has neither).
std::string SiteOf(const std::string& location);
// Whether filter (ignoring case) occurs in title or location; an empty filter matches all.
bool MatchesFilter(const std::string& title, const std::string& location,
                   const std::string& filter);

// Whether a local path is longer than the file system takes, as a whole or in one name.
bool IsPathTooLong(const std::string& path);

}  // namespace tessely
