#pragma once
// The work of one import: fills a note from its source, a web address or a local
// file. Download threads run it; tessely-cli runs it directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "content/CPageDownloader.h"
#include "content/ResourceCapture.h"

namespace tessely {

class CAppOption;
class CNote;
class HttpSession;

struct ImportEnvironment {
    DownloadSettings download;
    CaptureSettings capture;
    std::function<std::unique_ptr<HttpSession>()> makeSession;
    // The text of a message number, for the note's error text.
    std::function<std::string(int)> messageText;
    std::function<void(std::uint64_t received, std::uint64_t total)> downloadProgress;

    // The download and capture settings of the options; the caller adds the session
    // maker, the texts and any progress reports.
    static ImportEnvironment FromOptions(const CAppOption& options);
};

// Source types of notes and import requests.
enum SourceType {
    kSourceWebPage = 0,
    kSourceSingleFile = 1,
    kSourceLocalFile = 2,
    kSourceEmpty = 3,
    kSourceTypedAddress = 4
};

// Downloads (or reads) the note's source into it and captures its resources. On
// failure the note's error text says why and its content stays as it was.
bool RunImport(CNote& note, const ImportEnvironment& env);
// As RunImport for a web page whose HTML came already (the page as the browser showed it):
// the page is not fetched, its resources are, exactly as for a downloaded page.
bool RunImportOfGivenPage(CNote& note, const ImportEnvironment& env, std::vector<char> page);
bool ImportLocalFile(CNote& note, const ImportEnvironment& env);

// Whether a location names a local file (a path or a "file:" address) rather than a
// web address, and that file's absolute path.
bool IsLocalLocation(const std::string& location);
std::string LocalFilePath(const std::string& location);

// The page's own title for an HTML file, else the last part of the location.
std::string GetPageTitle(const std::string& location);

// The title of a page held in bytes (UTF-16 pages too); empty when it has none.
std::string PageTitleOf(const std::vector<char>& bytes);

}  // namespace tessely
