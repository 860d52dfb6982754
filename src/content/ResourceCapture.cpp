#include "content/ResourceCapture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "content/AsciiText.h"
#include "content/CPageDownloader.h"
#include "content/CssScanner.h"
#include "content/HtmlText.h"
#include "content/LocalResource.h"
#include "content/NoteFiles.h"
#include "content/PageCharset.h"
#include "content/PageLinks.h"
#include "content/PageScanner.h"
#include "content/Url.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"

namespace tessely {

namespace {

// Style sheets that pull in style sheets: enough for real pages, never a loop.
constexpr int kMaxStyleSheetDepth = 4;

bool Cancelled(const CNote& note) { return note.GetImportState() == CNote::kCancelRequested; }

// What every level of one capture shares.
struct CaptureRun {
    // The real path of a local page's folder: its resources are read from there and
    // below only. Empty for a web page.
    std::string localFolder;
    std::uint64_t maxBytes = 0;
    std::size_t maxResources = 0;
    // Kept by the fetching workers of every level.
    std::atomic<std::size_t> started{0}, resources{0};
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<bool> limitReached{false};

    // A fetch may begin: false once the count is spent or a limit was reached.
    bool Claim() {
        if (limitReached.load()) return false;
        if (started++ < maxResources) return true;
        limitReached = true;
        return false;
    }
    // Room left for the next body; 0 ends the capture.
    std::uint64_t Room() {
        const std::uint64_t used = bytes.load();
        if (used < maxBytes) return maxBytes - used;
        limitReached = true;
        return 0;
    }
    // Counts a body that arrived; false (and nothing counted) when it does not fit,
    // as workers that began together may each have had the same room.
    bool Take(std::uint64_t size) {
        std::uint64_t used = bytes.load();
        do {
            if (size > maxBytes - used) {
                limitReached = true;
                return false;
            }
        } while (!bytes.compare_exchange_weak(used, used + size));
        ++resources;
        return true;
    }
};

// The file name a key is made from: the last path segment of the reference.
std::string KeySourceName(const std::string& text) {
    std::string path = text.substr(0, text.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::string last = path.substr(path.rfind('/') + 1);
    return last.empty() ? "resource" : last;
}

std::string MediaType(std::string_view contentType) {
    std::string type = LowerAscii(contentType.substr(0, contentType.find(';')));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    while (!type.empty() && type.front() == ' ') type.erase(0, 1);
    return type;
}

bool IsCssType(std::string_view contentType) { return MediaType(contentType) == "text/css"; }

// The extensions under which a browser reading from disk takes a file for what its
// content type says; the first is the one given.
std::vector<std::string_view> ExtensionsForType(std::string_view contentType) {
    static const std::map<std::string, std::vector<std::string_view>, std::less<>> kTypes = {
        {"text/css", {".css"}},
        {"image/svg+xml", {".svg", ".svgz"}},
        {"image/png", {".png", ".apng"}},
        {"image/apng", {".apng", ".png"}},
        {"image/jpeg", {".jpg", ".jpeg", ".jpe", ".jfif", ".pjpeg", ".pjp"}},
        {"image/pjpeg", {".jpg", ".jpeg"}},
        {"image/gif", {".gif"}},
        {"image/webp", {".webp"}},
        {"image/avif", {".avif"}},
        {"image/bmp", {".bmp"}},
        {"image/x-icon", {".ico", ".cur"}},
        {"image/vnd.microsoft.icon", {".ico", ".cur"}},
        {"font/woff2", {".woff2"}},
        {"font/woff", {".woff"}},
        {"application/font-woff", {".woff"}},
        {"font/ttf", {".ttf", ".otf"}},
        {"font/otf", {".otf", ".ttf"}},
        {"application/x-font-ttf", {".ttf", ".otf"}},
        {"audio/mpeg", {".mp3"}},
        {"audio/ogg", {".ogg", ".oga", ".opus"}},
        {"audio/wav", {".wav"}},
        {"video/mp4", {".mp4", ".m4v"}},
        {"video/webm", {".webm"}},
        {"text/xsl", {".xsl", ".xslt"}},
        {"application/xslt+xml", {".xsl", ".xslt"}},
    };
    auto it = kTypes.find(MediaType(contentType));
    return it == kTypes.end() ? std::vector<std::string_view>() : it->second;
}

// The name a resource is stored under: its file name, with the extension of its content
// type when it has another, so that a browser opening the page from disk applies it (a
// sheet served as style.php, an SVG from image.py).
std::string KeyName(const std::string& address, std::string_view contentType, bool sheet) {
    std::string name = KeySourceName(address);
    std::vector<std::string_view> wanted = ExtensionsForType(contentType);
    if (sheet) wanted = {".css"};
    if (wanted.empty()) return name;
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : LowerAscii(name.substr(dot));
    for (std::string_view w : wanted) {
        if (ext == w) return name;
    }
    // A short extension of letters is replaced, anything else kept in the name.
    bool replaceable = !ext.empty() && ext.size() <= 6;
    for (std::size_t i = 1; i < ext.size(); ++i) {
        replaceable = replaceable && std::isalnum(static_cast<unsigned char>(ext[i]));
    }
    if (replaceable) name.erase(dot);
    return name + std::string(wanted.front());
}

bool IsCssFile(std::string_view text) {
    text = text.substr(0, text.find_first_of("?#"));
    return text.size() >= 4 && EqualsNoCase(text.substr(text.size() - 4), ".css");
}

// A key as it is written into a page or sheet: as it is in UTF-8 text, percent-escaped
// in text of any other charset.
std::string WrittenKey(const std::string& key, bool utf8) { return utf8 ? key : AsciiAddress(key); }

// Non-ASCII bytes of an absolute address percent-escaped, for text in another charset.
std::string EscapeNonAscii(const std::string& address) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

bool Capture(CNote& note, const std::string& base, std::vector<char>& bytes, bool ownContent,
             const CaptureSettings& settings, CaptureRun& run, int depth);

// Style sheets are fetched by the workers but rewritten and stored afterwards, one at a
// time, under keys taken in page order when they arrived.
struct SheetWork {
    struct Sheet {
        std::vector<char> data;
        std::string key;
        std::string headerCharset;
    };
    std::map<std::string, Sheet> fetched;  // location -> sheet not yet stored
    std::string pageCharset;               // what sheets without their own charset use
    bool parallel = true;                  // false inside a fetching worker
};

// A CSS address as a reference to fetch, resolved against the sheet or page it stands in.
PageReference FromCss(const CssReference& css, const std::string& base,
                      const std::string& charset) {
    PageReference ref;
    ref.kind = PageReference::kPicture;
    ref.text = ToUtf8(css.url, charset);
    ref.location = CombineUrl(base, ref.text);
    ref.location.erase(std::min(ref.location.find('#'), ref.location.size()));
    ref.isStyleSheet = css.isImport || IsCssFile(ref.text);
    return ref;
}

// Fetches each resource once, several at a time, and files it as an attachment. Keys are
// taken in the order of wanted once all have arrived, so they never depend on which
// download ends first. Returns the key of each location that arrived; style sheets get a
// key at once and wait in work.fetched to be rewritten.
std::map<std::string, std::string> FetchAll(CNote& note,
                                            const std::vector<const PageReference*>& wanted,
                                            const CaptureSettings& settings, CaptureRun& run,
                                            int depth, SheetWork& work) {
    CTesselyDoc& doc = *note.Document();
    struct Arrived {
        bool ok = false;
        std::vector<char> data;
        std::string contentType;
    };
    std::vector<Arrived> arrived(wanted.size());
    std::mutex mutex;  // guards the progress callback
    std::atomic<std::size_t> next{0}, done{0};
    auto fetchLoop = [&] {
        std::unique_ptr<CPageDownloader> downloader;
        if (settings.makeDownloader) downloader = settings.makeDownloader();
        for (std::size_t i; (i = next++) < wanted.size() && !Cancelled(note);) {
            const PageReference& ref = *wanted[i];
            const std::uint64_t room = run.Room();
            if (room == 0 || !run.Claim()) break;
            std::vector<char> data;
            bool fetched;
            // Each body is read with at most the room left, so that no single one
            // (a small compressed answer that unpacks to gigabytes) can pass the total.
            bool tooLarge = false;
            if (downloader) {
                std::string address = ref.location;
                downloader->SetBodyLimit(room);
                fetched =
                    downloader->FetchWithRetry(address, data, true, &note) == CPageDownloader::kOk;
                tooLarge = !fetched && downloader->LastWasOverBodyLimit();
                if (fetched) arrived[i].contentType = downloader->LastContentType();
            } else {
                const LocalRead read =
                    ReadResourceUnder(run.localFolder, ref.location, data,
                                      std::min<std::uint64_t>(room, kMaxNoteFileBytes));
                fetched = read == LocalRead::kOk;
                tooLarge = read == LocalRead::kTooLarge && room < kMaxNoteFileBytes;
            }
            // A body over its own limit is only left out; one over the room left ends
            // the capture.
            if (tooLarge) {
                run.limitReached = true;
                break;
            }
            if (fetched && !run.Take(data.size())) break;
            if (fetched) {
                arrived[i].data = std::move(data);
                arrived[i].ok = true;
            }
            std::lock_guard guard(mutex);
            if (settings.progress) settings.progress(++done, wanted.size());
        }
    };
    std::size_t workers = std::min<std::size_t>(
        wanted.size(), work.parallel ? std::max(1, settings.parallelFetches) : 1);
    if (workers <= 1) {
        fetchLoop();
    } else {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(fetchLoop);
        for (auto& t : threads) t.join();
    }
    std::map<std::string, std::string> keys;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!arrived[i].ok) continue;
        const PageReference& ref = *wanted[i];
        const std::string& type = arrived[i].contentType;
        const bool css = ref.isStyleSheet || IsCssType(type) || IsCssFile(ref.text);
        if (ref.kind == PageReference::kXmlStyleSheet && !css) {
            // An XSL sheet is captured itself first, on the capturing thread: that adds
            // to the note's attachment list, which the workers must not touch.
            if (depth < kMaxStyleSheetDepth)
                Capture(note, ref.location, arrived[i].data, false, settings, run, depth + 1);
            keys[ref.location] = doc.AddCapturedAttachment(
                KeyName(ref.text, type, false), ref.location, std::move(arrived[i].data));
        } else if (css) {
            bool created = false;
            std::string key = doc.AddCapturedAttachment(KeyName(ref.text, type, true), ref.location,
                                                        std::vector<char>(), &created);
            if (created) {
                work.fetched[ref.location] = {std::move(arrived[i].data), key,
                                              CharsetOfContentType(type)};
            }
            keys[ref.location] = key;
        } else {
            keys[ref.location] = doc.AddCapturedAttachment(
                KeyName(ref.text, type, false), ref.location, std::move(arrived[i].data));
        }
    }
    return keys;
}

std::map<std::string, std::string> Resolve(CNote& note,
                                           const std::vector<const PageReference*>& refs,
                                           const CaptureSettings& settings, CaptureRun& run,
                                           int depth, SheetWork& work);

// Rewrites a fetched style sheet's references to keys (fetching what they name), then
// stores it under the key it was given when it arrived.
void StoreSheet(CNote& note, const std::string& location, const CaptureSettings& settings,
                CaptureRun& run, int depth, SheetWork& work) {
    CTesselyDoc& doc = *note.Document();
    auto it = work.fetched.find(location);
    if (it == work.fetched.end()) return;
    SheetWork::Sheet sheet = std::move(it->second);
    work.fetched.erase(it);
    std::vector<char>& data = sheet.data;
    std::string css(data.begin(), data.end());
    const std::string declared = DeclaredCssCharset(css);
    const std::string charset = !declared.empty()              ? declared
                                : !sheet.headerCharset.empty() ? sheet.headerCharset
                                                               : work.pageCharset;
    bool changed = false;
    if (depth < kMaxStyleSheetDepth && !Cancelled(note)) {
        std::vector<CssReference> cssRefs = ScanCss(css);
        std::vector<PageReference> refs;
        refs.reserve(cssRefs.size());
        std::vector<const PageReference*> pointers;
        for (const CssReference& c : cssRefs)
            pointers.push_back(&refs.emplace_back(FromCss(c, location, charset)));
        // A reference back to this sheet, or to one that imports it, finds the key it was
        // given already: a loop of @imports ends here.
        const auto keys = Resolve(note, pointers, settings, run, depth + 1, work);
        for (std::size_t i = 0; i < refs.size(); ++i) {
            auto key = keys.find(refs[i].location);
            if (key == keys.end() || key->second.empty()) continue;
            cssRefs[i].replacement = WrittenKey(key->second, IsUtf8Charset(charset)) +
                                     std::string(Fragment(cssRefs[i].url));
            cssRefs[i].replace = changed = true;
        }
        if (changed) css = RewriteCss(css, cssRefs);
    }
    // Offline no header tells the sheet's charset: the sheet says it itself.
    const std::string& header = sheet.headerCharset;
    const bool asPage =
        IsUtf8Charset(header) ? IsUtf8Charset(work.pageCharset) : header == work.pageCharset;
    if (declared.empty() && !header.empty() && !asPage) {
        css = "@charset \"" + sheet.headerCharset + "\";\n" + css;
        changed = true;
    }
    if (changed) data.assign(css.begin(), css.end());
    doc.FillAttachment(sheet.key, std::move(data));
}

// The key of each location the references name: what the notebook holds already, or
// what arrives now. A location that did not arrive maps to an empty key; references
// whose text is a key already are left out.
std::map<std::string, std::string> Resolve(CNote& note,
                                           const std::vector<const PageReference*>& refs,
                                           const CaptureSettings& settings, CaptureRun& run,
                                           int depth, SheetWork& work) {
    CTesselyDoc& doc = *note.Document();
    std::map<std::string, std::string> known;
    std::vector<const PageReference*> wanted;
    for (const PageReference* ref : refs) {
        if (ref->kind == PageReference::kHyperlink || ref->location.empty()) continue;
        if (!settings.captureResources && ref->kind != PageReference::kXmlStyleSheet &&
            !ref->isStyleSheet) {
            continue;
        }
        if (known.count(ref->location)) continue;
        {
            std::lock_guard guard(doc.Lock());
            if (AttachmentOf(doc, ref->text)) continue;
        }
        std::optional<std::string> key = doc.KeyForSource(ref->location);
        known[ref->location] = key.value_or(std::string());
        if (!key) wanted.push_back(ref);
    }
    for (auto& [location, key] : FetchAll(note, wanted, settings, run, depth, work))
        known[location] = key;
    // The sheets that arrived now, in page order.
    for (const PageReference* ref : wanted)
        StoreSheet(note, ref->location, settings, run, depth, work);
    return known;
}

// The keys a stored style sheet refers to, and theirs in turn: the note lists them so
// that they are kept and written beside the page.
void ListSheetKeys(CTesselyDoc& doc, const std::string& key, int depth, std::set<std::string>& seen,
                   std::vector<std::string>& out) {
    if (depth > kMaxStyleSheetDepth || !seen.insert(key).second) return;
    std::string css;
    {
        std::lock_guard guard(doc.Lock());
        const CNoteAttatch* sheet = doc.FindAttachment(key);
        if (!sheet) return;
        css.assign(sheet->m_data.begin(), sheet->m_data.end());
    }
    for (const CssReference& ref : ScanCss(css)) {
        std::string name;
        {
            std::lock_guard guard(doc.Lock());
            const CNoteAttatch* att = AttachmentOf(doc, ref.url);
            if (!att) continue;
            name = att->Key();
        }
        out.push_back(name);
        if (IsCssFile(name)) ListSheetKeys(doc, name, depth + 1, seen, out);
    }
}

// Where a <meta charset> goes: just after <head>, or at the very start.
std::size_t MetaInsertPosition(std::string_view page) {
    HtmlTagReader reader(page, {});
    HtmlTag tag;
    while (reader.Next(tag)) {
        if (tag.closing) continue;
        if (EqualsNoCase(tag.name, "head")) return tag.end;
        if (EqualsNoCase(tag.name, "body")) break;
    }
    return 0;
}

bool Capture(CNote& note, const std::string& base, std::vector<char>& bytes, bool ownContent,
             const CaptureSettings& settings, CaptureRun& run, int depth) {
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
    // The charset the page is read in: its byte-order mark, the HTTP header, its own
    // <meta>; pages are kept in their own bytes, addresses read in it.
    const std::string declared = utf16 ? std::string("utf-8") : DeclaredPageCharset(page);
    const std::string header = depth == 0 ? CharsetOfContentType(settings.pageContentType) : "";
    const bool bom = page.starts_with("\xEF\xBB\xBF");
    const std::string charset = bom || header.empty() ? declared : header;
    const bool utf8 = IsUtf8Charset(charset);

    std::vector<PageLink> links = ScanPageLinks(page, base);
    if (!utf8) {
        // Resolved again from the addresses in UTF-8, as a browser reads them.
        std::string pageBase = base;
        for (PageLink& link : links) {
            link.address = ToUtf8(link.address, charset);
            if (link.role == PageLink::Role::kBase) {
                if (!base.empty()) pageBase = CombineUrl(base, link.address);
                link.location = pageBase;
            }
        }
        for (PageLink& link : links) {
            if (link.role == PageLink::Role::kBase || link.address.empty()) continue;
            link.location = CombineUrl(pageBase, link.address);
            if (link.role != PageLink::Role::kHyperlink)
                link.location.erase(std::min(link.location.find('#'), link.location.size()));
        }
    }
    // What may be fetched: every resource but lazy addresses of pictures that have a
    // real one, and the copies of lazy addresses written into src.
    std::vector<PageReference> requests(links.size());
    std::vector<const PageReference*> all;
    all.reserve(links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        const PageLink& link = links[i];
        if (link.role == PageLink::Role::kHyperlink || link.role == PageLink::Role::kBase ||
            link.place == PageLink::Place::kInsert || (link.lazy && !link.lazyActive))
            continue;
        PageReference& ref = requests[i];
        ref.kind =
            link.role == PageLink::Role::kXmlStyleSheet ? PageReference::kXmlStyleSheet : link.kind;
        ref.text = link.address;
        ref.location = link.location;
        ref.isStyleSheet = link.role == PageLink::Role::kStyleSheet;
        all.push_back(&ref);
    }
    SheetWork work;
    work.parallel = depth == 0;
    work.pageCharset = utf8 ? std::string() : charset;
    const std::map<std::string, std::string> known = Resolve(note, all, settings, run, depth, work);

    bool replaced = false;
    auto wantsCapture = [&](const PageLink& link) {
        return settings.captureResources || link.role == PageLink::Role::kStyleSheet ||
               link.role == PageLink::Role::kXmlStyleSheet;
    };
    for (PageLink& link : links) {
        if (Cancelled(note)) break;
        if (link.role == PageLink::Role::kHyperlink) {
            if (link.location.empty()) continue;
            std::string absolute = utf8 ? link.location : EscapeNonAscii(link.location);
            if (absolute == page.substr(link.position, link.length)) continue;
            link.replacement = std::move(absolute);
            link.replace = replaced = true;
            continue;
        }
        if (link.role == PageLink::Role::kBase) {
            // The page's addresses are absolute or keys beside it now: a base would
            // send the keys to the web.
            link.replacement.clear();
            link.replace = replaced = true;
            continue;
        }
        if (link.lazy && !link.lazyActive) continue;
        if (link.place == PageLink::Place::kInsert && link.insertName == "srcset") continue;
        if (!wantsCapture(link)) continue;
        std::string isKey;
        {
            std::lock_guard guard(doc->Lock());
            if (const CNoteAttatch* att = AttachmentOf(*doc, link.address)) isKey = att->Key();
        }
        if (!isKey.empty()) {
            if (link.place != PageLink::Place::kInsert) note.m_attachments.push_back(isKey);
            continue;
        }
        auto it = known.find(link.location);
        if (it == known.end() || it->second.empty()) continue;
        if (link.place != PageLink::Place::kInsert) note.m_attachments.push_back(it->second);
        link.replacement = WrittenKey(it->second, utf8) + std::string(Fragment(link.address));
        link.replace = replaced = true;
    }
    // A lazy picture's srcset is written once its candidates are keys.
    for (PageLink& link : links) {
        if (link.place != PageLink::Place::kInsert || link.insertName != "srcset") continue;
        for (const PageLink& candidate : links) {
            if (candidate.place == PageLink::Place::kSrcset && candidate.replace &&
                candidate.position >= link.sourcePosition &&
                candidate.position < link.sourcePosition + link.sourceLength)
                link.replace = true;
        }
    }

    std::set<std::string> seen;
    std::vector<std::string> fromSheets;
    for (const std::string& key : std::vector<std::string>(note.m_attachments)) {
        if (IsCssFile(key)) ListSheetKeys(*doc, key, 0, seen, fromSheets);
    }
    std::set<std::string> listed(note.m_attachments.begin(), note.m_attachments.end());
    for (std::string& key : fromSheets) {
        if (listed.insert(key).second) note.m_attachments.push_back(std::move(key));
    }

    // A charset that only the HTTP header gave is lost offline: the page says it now, in
    // front of any <meta> that says otherwise (the first one counts).
    const bool declaredAsHeader =
        IsUtf8Charset(header) ? !declared.empty() && IsUtf8Charset(declared) : declared == header;
    if (depth == 0 && !utf16 && !bom && !header.empty() && !declaredAsHeader && ext == "htm") {
        PageLink meta;
        meta.place = PageLink::Place::kRaw;
        meta.position = MetaInsertPosition(page);
        meta.replacement = "<meta charset=\"" + header + "\">";
        meta.replace = replaced = true;
        links.push_back(std::move(meta));
    }

    if (replaced) {
        if (ownContent) note.m_captureFlag = 1;
        page = RewritePageLinks(page, links);
        if (utf16) page = Utf8ToUtf16LePage(page);
        bytes.assign(page.begin(), page.end());
    }
    return true;
}

}  // namespace

bool CaptureResources(CNote& note, const std::string& base, std::vector<char>* bytes,
                      const CaptureSettings& settings, CaptureReport* report) {
    bool own = bytes == nullptr || bytes == &note.m_content;
    CaptureRun run;
    if (!settings.makeDownloader) run.localFolder = PageFolder(base);
    run.maxBytes = settings.maxTotalBytes;
    run.maxResources = settings.maxResources;
    const bool page = Capture(note, base, own ? note.m_content : *bytes, own, settings, run, 0);
    if (report) {
        report->limitReached = run.limitReached.load();
        report->resources = run.resources.load();
        report->bytes = run.bytes.load();
    }
    return page;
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
