#include "content/ResourceCapture.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "content/CPageDownloader.h"
#include "content/HtmlText.h"
#include "content/NoteFiles.h"
#include "content/PageScanner.h"
#include "content/Url.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"

namespace tessely {

namespace {

constexpr std::string_view kPlaceholder = "@TESSELYLINKATTATCH@";
// Style sheets that pull in style sheets: enough for real pages, never a loop.
constexpr int kMaxStyleSheetDepth = 4;

bool Cancelled(const CNote& note) { return note.GetImportState() == CNote::kCancelRequested; }

// A resource beside a local page: only references relative to the page, so that a
// page cannot pull arbitrary files of the user into the notebook.
bool ReadLocalResource(const PageReference& ref, std::vector<char>& data) {
    Url url;
    if (ParseUrl(ref.text, url) || ref.text.empty() || ref.text[0] == '/') return false;
    std::string error;
    return ReadWholeFile(ref.location, data, error, kMaxNoteFileBytes);
}

// The file name a key is made from: the last path segment of the reference.
std::string KeySourceName(const std::string& text) {
    std::string path = text.substr(0, text.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::string last = path.substr(path.rfind('/') + 1);
    return last.empty() ? "resource" : last;
}

bool Capture(CNote& note, const std::string& base, std::vector<char>& bytes, bool ownContent,
             const CaptureSettings& settings, int depth);

// Fetches each resource once, several at a time, and files it as an attachment.
// Returns the key of each location that arrived.
std::map<std::string, std::string> FetchAll(CNote& note, const std::vector<const PageReference*>& wanted,
                                            const CaptureSettings& settings, int depth) {
    CTesselyDoc& doc = *note.Document();
    std::map<std::string, std::string> keys;
    std::mutex mutex;  // guards keys and the progress callback
    std::atomic<std::size_t> next{0}, done{0};
    auto work = [&] {
        std::unique_ptr<CPageDownloader> downloader;
        if (settings.makeDownloader) downloader = settings.makeDownloader();
        for (std::size_t i; (i = next++) < wanted.size() && !Cancelled(note);) {
            const PageReference& ref = *wanted[i];
            std::vector<char> data;
            bool fetched;
            if (downloader) {
                std::string address = ref.location;
                fetched = downloader->FetchWithRetry(address, data, true, &note) ==
                          CPageDownloader::kOk;
            } else {
                fetched = ReadLocalResource(ref, data);
            }
            if (fetched && ref.kind == PageReference::kXmlStyleSheet && depth < kMaxStyleSheetDepth) {
                Capture(note, ref.location, data, false, settings, depth + 1);
            }
            std::string key;
            if (fetched) key = doc.AddCapturedAttachment(KeySourceName(ref.text), ref.location, std::move(data));
            std::lock_guard guard(mutex);
            if (fetched) keys[ref.location] = key;
            if (settings.progress) settings.progress(++done, wanted.size());
        }
    };
    std::size_t workers = std::min<std::size_t>(wanted.size(),
                                                depth == 0 ? std::max(1, settings.parallelFetches) : 1);
    if (workers <= 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);
        for (auto& t : threads) t.join();
    }
    return keys;
}

bool Capture(CNote& note, const std::string& base, std::vector<char>& bytes, bool ownContent,
             const CaptureSettings& settings, int depth) {
    const std::string& ext = note.m_strExt;
    if (ext != "htm" && ext != "xml" && ext != "xls") return false;
    CTesselyDoc* doc = note.Document();
    if (bytes.size() < 10 || !doc) return true;
    std::string page(bytes.begin(), bytes.end());
    bool utf16 = IsUtf16LePage(page);
    if (utf16) page = Utf16LePageToUtf8(std::string_view(page).substr(2));
    if (Cancelled(note)) return true;

    if (ownContent) {
        note.m_captureFlag = 0;
        note.m_attachments.clear();
    }
    CPageScanner scanner;
    scanner.ScanPage(page, base, settings.captureResources);
    auto& refs = scanner.References();

    // What the notebook holds already needs no fetching.
    std::map<std::string, std::string> known;  // location -> key
    std::vector<const PageReference*> wanted;
    for (const PageReference& ref : refs) {
        if (ref.kind == PageReference::kHyperlink || ref.location.empty()) continue;
        if (!settings.captureResources && ref.kind != PageReference::kXmlStyleSheet &&
            !ref.isStyleSheet) {
            continue;
        }
        if (known.count(ref.location)) continue;
        std::optional<std::string> key;
        {
            std::lock_guard guard(doc->Lock());
            if (doc->FindAttachment(ref.text)) continue;
        }
        key = doc->KeyForSource(ref.location);
        if (key) {
            std::lock_guard guard(doc->Lock());
            if (!doc->FindAttachment(*key)) key.reset();
        }
        if (key) {
            known[ref.location] = *key;
        } else {
            known[ref.location] = std::string();
            wanted.push_back(&ref);
        }
    }
    for (auto& [location, key] : FetchAll(note, wanted, settings, depth)) known[location] = key;

    bool replaced = false;
    for (PageReference& ref : refs) {
        if (Cancelled(note)) break;
        if (ref.kind == PageReference::kHyperlink) {
            if (ref.location == ref.text || ref.location.empty()) continue;
            // The marker keeps later references from matching inside this address.
            const std::string& loc = ref.location;
            ref.replacement = loc.size() <= 3 ? loc
                                              : loc.substr(0, loc.size() - 3) +
                                                    std::string(kPlaceholder) +
                                                    loc.substr(loc.size() - 3);
            ref.replace = replaced = true;
            continue;
        }
        bool isKey;
        {
            std::lock_guard guard(doc->Lock());
            isKey = doc->FindAttachment(ref.text) != nullptr;
        }
        if (isKey && (settings.captureResources || ref.kind == PageReference::kXmlStyleSheet ||
                      ref.isStyleSheet)) {
            note.m_attachments.push_back(ref.text);
            continue;
        }
        auto it = known.find(ref.location);
        if (it == known.end() || it->second.empty()) continue;
        note.m_attachments.push_back(it->second);
        ref.replacement = it->second;
        ref.replace = replaced = true;
    }
    if (replaced) {
        if (ownContent) note.m_captureFlag = 1;
        page = scanner.RewritePage(page);
        if (utf16) page = Utf8ToUtf16LePage(page);
        bytes.assign(page.begin(), page.end());
    }
    return true;
}

}  // namespace

bool CaptureResources(CNote& note, const std::string& base, std::vector<char>* bytes,
                      const CaptureSettings& settings) {
    bool own = bytes == nullptr || bytes == &note.m_content;
    return Capture(note, base, own ? note.m_content : *bytes, own, settings, 0);
}

bool ReloadAndCapture(CNote& note, const std::string& path, const CaptureSettings& settings,
                      std::string* error) {
    if (note.m_storage != CNote::kStored) return true;
    std::string file = path.empty() ? note.m_workingFile : path;
    if (!ReloadFromFile(note, file, error)) return false;
    CaptureSettings local = settings;
    local.makeDownloader = nullptr;  // the resources lie beside the file
    CaptureResources(note, file, nullptr, local);
    return true;
}

}  // namespace tessely
