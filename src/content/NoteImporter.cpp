/*
 * Fills a note from its source and captures the resources its page needs. RunImport sends local
 * files to ImportLocalFile, which reads from disk. Every other source goes through a
 * CPageDownloader and then CaptureWebResources. RunImportOfGivenPage skips the fetch and goes
 * straight to the capture. Both capture paths end in CaptureAndTell, which lets an import that hit
 * a capture limit still succeed, with a note of what was kept. Failures go through SetError, which
 * fills the note's error text from the environment's message texts.
 */
#include "content/NoteImporter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "content/FileNames.h"
#include "content/HtmlText.h"
#include "content/NoteFiles.h"
#include "content/Url.h"
#include "model/CAppOption.h"
#include "model/CNote.h"
#include "model/FileUtil.h"
#include "model/MessageSink.h"

namespace tessely {

ImportEnvironment ImportEnvironment::FromOptions(const CAppOption& options) {
    ImportEnvironment env;
    env.download = DownloadSettings::FromOptions(options);
    env.capture.captureResources = options.m_connection.m_captureResources;
    // Only positive option values override the limits; zero or negative keeps whatever
    // CaptureSettings starts with.
    if (options.m_maxCaptureBytes > 0)
        env.capture.maxTotalBytes = static_cast<std::uint64_t>(options.m_maxCaptureBytes);
    if (options.m_maxCaptureResources > 0)
        env.capture.maxResources = static_cast<std::size_t>(options.m_maxCaptureResources);
    return env;
}

namespace {

// A file-name extension that is safe as one: letters and digits, short.
std::string CleanExtension(std::string ext) {
    // Cuts any query or fragment first, so "png?x=1" yields "png". An empty input passes the loop
    // and comes back empty.
    ext = ext.substr(0, ext.find_first_of("?#"));
    if (ext.size() > 16) return std::string();
    for (char c : ext) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::string();
    }
    return ext;
}

std::string ExtensionAfterLastDot(const std::string& location) {
    // When there is no '/', npos + 1 wraps to 0 and the whole location is used. Only the last
    // segment is searched, so "dir.v2/page" has no extension.
    std::string name = location.substr(location.find_last_of('/') + 1);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Why a capture that ended well is incomplete.
constexpr int kMsgCaptureLimit = 33264;

void SetError(CNote& note, const ImportEnvironment& env, int message, const std::string& detail) {
    // The message text comes first and the detail follows in parentheses. With no message text,
    // the detail stands alone.
    note.m_errorText = env.messageText ? env.messageText(message) : std::string();
    if (!detail.empty())
        note.m_errorText += note.m_errorText.empty() ? detail : " (" + detail + ")";
}

// Captures the page's resources; a capture that stopped at a limit still ends well, and
// its note says what it kept in its error text.
void CaptureAndTell(CNote& note, const std::string& base, const CaptureSettings& settings,
                    const ImportEnvironment& env) {
    CaptureReport report;
    CaptureResources(note, base, nullptr, settings, &report);
    // Callers clear the error text before this, so an error text after a successful import always
    // means the limit was hit.
    if (!report.limitReached) return;
    SetError(note, env, kMsgCaptureLimit,
             "stopped at the capture limit of " + std::to_string(settings.maxResources) +
                 " resources or " + std::to_string(settings.maxTotalBytes) + " bytes; kept " +
                 std::to_string(report.resources) + " resources, " + std::to_string(report.bytes) +
                 " bytes");
}

}  // namespace

bool IsLocalLocation(const std::string& location) {
    if (location.empty()) return false;
    // Checked before URL parsing, since a "file:" address would otherwise count as a web address.
    if (StartsWithNoCase(location, "file:")) return true;
    Url url;
    // Anything the URL parser accepts counts as web. Only unparsable text is then judged as a
    // path, and the error_code keeps exists() from throwing.
    if (ParseUrl(location, url)) return false;
    std::error_code ec;
    return location[0] == '/' || location[0] == '.' || std::filesystem::exists(location, ec);
}

std::string LocalFilePath(const std::string& location) {
    std::string path = StartsWithNoCase(location, "file:") ? FileUrlToPath(location) : location;
    std::error_code ec;
    return std::filesystem::absolute(path, ec).lexically_normal().string();
}

std::string PageTitleOf(const std::vector<char>& bytes) {
    std::string_view page(bytes.data(), bytes.size());
    // For UTF-16LE pages the first two bytes are dropped before conversion to UTF-8.
    if (IsUtf16LePage(page)) return GetHtmlTitle(Utf16LePageToUtf8(page.substr(2)));
    return GetHtmlTitle(page);
}

std::string GetPageTitle(const std::string& location) {
    std::string ext = LowerAscii(PathExtension(location));
    // PathExtension keeps the dot, unlike ExtensionAfterLastDot, so the comparisons include it.
    if (ext == ".htm" || ext == ".html" || ext == ".shtml" || ext == ".shtm") {
        std::vector<char> data;
        std::string error;
        if (ReadWholeFile(LocalFilePath(location), data, error, kMaxNoteFileBytes)) {
            std::string title = PageTitleOf(data);
            if (!title.empty()) return title;
        }
    }
    // A location ending in '/' gives an empty last part, so the whole location is returned
    // instead.
    std::string last = location.substr(location.rfind('/') + 1);
    return last.empty() ? location : last;
}

bool ImportLocalFile(CNote& note, const ImportEnvironment& env) {
    std::string path = LocalFilePath(note.m_source);
    std::string ext = LowerAscii(ExtensionAfterLastDot(path));
    // A missing extension fails before the file is read, so the note's content is left untouched.
    if (ext.empty()) {
        SetError(note, env, CPageDownloader::MessageForResult(CPageDownloader::kFailed),
                 path + ": no file type");
        return false;
    }
    bool page = ext == "htm" || ext == "html" || ext == "xml";
    // Known page and archive types get canonical lowercase extensions. Any other type keeps its
    // extension as written, so "Photo.JPG" stores "JPG". An extension CleanExtension rejects
    // becomes "dat" below.
    std::string newExt = ext == "html"                                     ? "htm"
                         : ext == "mhtm" || ext == "mhtml" || ext == "eml" ? "mht"
                         : page || ext == "mht"                            ? ext
                                                : CleanExtension(ExtensionAfterLastDot(path));
    std::vector<char> data;
    std::string error;
    if (!ReadWholeFile(path, data, error, kMaxNoteFileBytes)) {
        SetError(note, env, CPageDownloader::MessageForResult(CPageDownloader::kFailed), error);
        return false;
    }
    note.m_strExt = newExt.empty() ? "dat" : newExt;
    note.m_content = std::move(data);
    note.m_storage = CNote::kStored;
    note.m_errorText.clear();
    // Only htm and xml pages have resources captured. For mht files the bytes are taken as they
    // are.
    if (page) {
        CaptureSettings local = env.capture;
        // With no downloader maker, capture resolves the page's references against the file's own
        // path on disk.
        local.makeDownloader = nullptr;  // resources are read from the page's folder
        CaptureAndTell(note, path, local, env);
    }
    return true;
}

namespace {

// Fetches the resources of a web page held in the note and rewrites it to them.
void CaptureWebResources(CNote& note, const ImportEnvironment& env) {
    // A cancel requested during the page download also skips the resource capture.
    if (note.GetImportState() == CNote::kCancelRequested) return;
    CaptureSettings web = env.capture;
    // A missing picture stays missing: two tries each, not the page's full count,
    // which would make every broken reference cost seconds.
    DownloadSettings resources = env.download;
    resources.attemptCount = std::min(resources.attemptCount, 2);
    resources.retryWithoutLimit = false;
    // The maker holds env by reference, so env must outlive every downloader it creates. Each
    // resource downloader opens with Open(false), whatever the note's connection flag.
    web.makeDownloader = [&env, resources] {
        auto d = std::make_unique<CPageDownloader>(env.makeSession(), resources);
        d->Open(false);
        return d;
    };
    CaptureAndTell(note, note.m_source, web, env);
}

}  // namespace

bool RunImport(CNote& note, const ImportEnvironment& env) {
    if (note.m_sourceType == kSourceLocalFile) return ImportLocalFile(note, env);
    // Local files never reach this point, because of the return above.
    CPageDownloader downloader(env.makeSession(), env.download);
    if (env.downloadProgress) downloader.SetProgress(env.downloadProgress);
    downloader.Open(note.m_connectionFlag != 0);
    std::string name = note.m_source;
    bool isWebPage = note.m_sourceType == kSourceWebPage;
    if (note.m_sourceType != kSourceSingleFile) {
        // Picks the local name whose extension decides the note's type. A single file keeps its
        // address as the name.
        CPageDownloader::ChooseLocalName(note.m_source, name, isWebPage);
    }
    std::vector<char> body;
    std::string address = note.m_source;
    int result = downloader.FetchWithRetry(address, body, true, &note);
    // The fetch may change the address, and the note keeps the final one even when the fetch
    // fails.
    note.m_source = address;
    if (result != CPageDownloader::kOk) {
        SetError(note, env, downloader.LastMessage(), downloader.LastDetail());
        return false;
    }
    std::string ext = CleanExtension(ExtensionAfterLastDot(name));
    // Pages always end up with a lowercase extension, htm when missing or html. Single files keep
    // theirs as written, or "dat".
    if (note.m_sourceType != kSourceSingleFile) {
        ext = LowerAscii(ext);
        if (ext == "html" || ext.empty()) ext = "htm";
    } else if (ext.empty()) {
        ext = "dat";
    }
    note.m_content = std::move(body);
    note.m_strExt = ext;
    note.m_errorText.clear();
    CaptureWebResources(note, env);
    return true;
}

// The note's source is not changed here; captured resources resolve against its existing m_source.
bool RunImportOfGivenPage(CNote& note, const ImportEnvironment& env, std::vector<char> page) {
    // HTML whatever the address looks like: the browser showed it as a page.
    note.m_content = std::move(page);
    note.m_strExt = "htm";
    note.m_errorText.clear();
    CaptureWebResources(note, env);
    return true;
}

}  // namespace tessely
