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

bool Capture(CNote& note, const std::string& base, std::vector<char>& bytes, bool ownContent,
             const CaptureSettings& settings, CaptureRun& run, int depth);

// Style sheets are fetched by the workers but rewritten and stored afterwards, one at a
// time, so that a resource two sheets share is fetched only once.
struct SheetWork {
    std::map<std::string, std::vector<char>> fetched;  // location -> bytes not yet stored
    std::set<std::string> open;  // being rewritten: a reference back to one is a cycle
    bool parallel = true;        // false inside a fetching worker
};

bool IsCssFile(std::string_view text) {
    text = text.substr(0, text.find_first_of("?#"));
    return text.size() >= 4 && EqualsNoCase(text.substr(text.size() - 4), ".css");
}

// "#part" of an address, kept on the key (SVG sprites, font ids).
std::string_view Fragment(std::string_view text) {
    std::size_t hash = text.find('#');
    return hash == std::string_view::npos ? std::string_view() : text.substr(hash);
}

// A CSS address as a reference to fetch, resolved against the sheet or page it stands in.
PageReference FromCss(const CssReference& css, const std::string& base) {
    PageReference ref;
    ref.kind = PageReference::kPicture;
    ref.text = css.url;
    ref.location = CombineUrl(base, css.url);
    ref.location.erase(std::min(ref.location.find('#'), ref.location.size()));
    ref.isStyleSheet = css.isImport || IsCssFile(css.url);
    return ref;
}

// Fetches each resource once, several at a time, and files it as an attachment.
// Returns the key of each location that arrived. Style sheets are left in work.fetched.
std::map<std::string, std::string> FetchAll(CNote& note,
                                            const std::vector<const PageReference*>& wanted,
                                            const CaptureSettings& settings, CaptureRun& run,
                                            int depth, SheetWork& work) {
    CTesselyDoc& doc = *note.Document();
    std::map<std::string, std::string> keys;
    std::vector<std::pair<const PageReference*, std::vector<char>>> xslSheets;
    std::mutex mutex;  // guards keys, work.fetched, xslSheets and the progress callback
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
            if (fetched && ref.isStyleSheet) {
                std::lock_guard guard(mutex);
                work.fetched.emplace(ref.location, std::move(data));
                if (settings.progress) settings.progress(++done, wanted.size());
                continue;
            }
            if (fetched && ref.kind == PageReference::kXmlStyleSheet &&
                depth < kMaxStyleSheetDepth) {
                std::lock_guard guard(mutex);
                xslSheets.emplace_back(&ref, std::move(data));
                if (settings.progress) settings.progress(++done, wanted.size());
                continue;
            }
            std::string key;
            if (fetched)
                key = doc.AddCapturedAttachment(KeySourceName(ref.text), ref.location,
                                                std::move(data));
            std::lock_guard guard(mutex);
            if (fetched) keys[ref.location] = key;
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
    // An XSL sheet is captured itself here, on the capturing thread: that adds to the
    // note's attachment list, which the workers must not touch.
    for (auto& [ref, data] : xslSheets) {
        Capture(note, ref->location, data, false, settings, run, depth + 1);
        keys[ref->location] =
            doc.AddCapturedAttachment(KeySourceName(ref->text), ref->location, std::move(data));
    }
    return keys;
}

std::map<std::string, std::string> Resolve(CNote& note,
                                           const std::vector<const PageReference*>& refs,
                                           const CaptureSettings& settings, CaptureRun& run,
                                           int depth, SheetWork& work);

// Rewrites a fetched style sheet's references to keys (fetching what they name), then
// stores it. Returns its key, empty when it never arrived.
std::string StoreSheet(CNote& note, const PageReference& ref, const CaptureSettings& settings,
                       CaptureRun& run, int depth, SheetWork& work) {
    CTesselyDoc& doc = *note.Document();
    auto it = work.fetched.find(ref.location);
    if (it == work.fetched.end()) return doc.KeyForSource(ref.location).value_or(std::string());
    std::vector<char> data = std::move(it->second);
    work.fetched.erase(it);
    if (depth < kMaxStyleSheetDepth && !Cancelled(note)) {
        const std::string css(data.begin(), data.end());
        std::vector<CssReference> cssRefs = ScanCss(css);
        std::vector<PageReference> refs;
        refs.reserve(cssRefs.size());
        std::vector<const PageReference*> pointers;
        for (const CssReference& c : cssRefs)
            pointers.push_back(&refs.emplace_back(FromCss(c, ref.location)));
        work.open.insert(ref.location);
        const auto keys = Resolve(note, pointers, settings, run, depth + 1, work);
        work.open.erase(ref.location);
        bool replaced = false;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            auto key = keys.find(refs[i].location);
            if (key == keys.end() || key->second.empty()) continue;
            cssRefs[i].replacement = key->second + std::string(Fragment(cssRefs[i].url));
            cssRefs[i].replace = replaced = true;
        }
        if (replaced) {
            const std::string rewritten = RewriteCss(css, cssRefs);
            data.assign(rewritten.begin(), rewritten.end());
        }
    }
    return doc.AddCapturedAttachment(KeySourceName(ref.text), ref.location, std::move(data));
}

// The key of each location the references name: what the notebook holds already, or
// what arrives now. A location that did not arrive maps to an empty key; references
// whose text is a key already, and references back to a sheet being rewritten, are left out.
std::map<std::string, std::string> Resolve(CNote& note,
                                           const std::vector<const PageReference*>& refs,
                                           const CaptureSettings& settings, CaptureRun& run,
                                           int depth, SheetWork& work) {
    CTesselyDoc& doc = *note.Document();
    std::map<std::string, std::string> known;
    std::vector<const PageReference*> wanted, sheets;
    for (const PageReference* ref : refs) {
        if (ref->kind == PageReference::kHyperlink || ref->location.empty()) continue;
        if (!settings.captureResources && ref->kind != PageReference::kXmlStyleSheet &&
            !ref->isStyleSheet) {
            continue;
        }
        if (known.count(ref->location) || work.open.count(ref->location)) continue;
        std::optional<std::string> key;
        {
            std::lock_guard guard(doc.Lock());
            if (doc.FindAttachment(ref->text)) continue;
        }
        key = doc.KeyForSource(ref->location);
        if (key) {
            std::lock_guard guard(doc.Lock());
            if (!doc.FindAttachment(*key)) key.reset();
        }
        known[ref->location] = key.value_or(std::string());
        if (key) continue;
        // Fetched already by an outer level, waiting to be stored.
        if (work.fetched.count(ref->location)) {
            sheets.push_back(ref);
        } else {
            wanted.push_back(ref);
        }
    }
    for (auto& [location, key] : FetchAll(note, wanted, settings, run, depth, work))
        known[location] = key;
    for (const PageReference* ref : wanted) {
        if (ref->isStyleSheet) sheets.push_back(ref);
    }
    for (const PageReference* ref : sheets)
        known[ref->location] = StoreSheet(note, *ref, settings, run, depth, work);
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
        const std::string name = ref.url.substr(0, ref.url.find_first_of("?#"));
        {
            std::lock_guard guard(doc.Lock());
            if (!doc.FindAttachment(name)) continue;
        }
        out.push_back(name);
        if (ref.isImport || IsCssFile(name)) ListSheetKeys(doc, name, depth + 1, seen, out);
    }
}

// A reference the page scanner does not see: an address in a <style> block or a style
// attribute, or a srcset candidate. position and length are where it is written in the
// page; it is replaced there rather than wherever its text occurs.
struct InlineReference {
    PageReference ref;
    bool inCss = false;
    char quote = 0;  // of a CSS address
};

// The value of an attribute with character references decoded; from[i] is where decoded
// byte i came from in raw, from[size] is raw.size().
std::string DecodeAttribute(std::string_view raw, std::vector<std::size_t>& from) {
    std::string out;
    from.clear();
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&') {
            std::size_t end = i + 1;
            while (end < raw.size() && end - i < 32 &&
                   (std::isalnum(static_cast<unsigned char>(raw[end])) || raw[end] == '#')) {
                ++end;
            }
            if (end < raw.size() && raw[end] == ';') {
                const std::string_view entity = raw.substr(i, end + 1 - i);
                const std::string decoded = DecodeHtmlEntities(entity);
                if (decoded != entity) {
                    out += decoded;
                    from.insert(from.end(), decoded.size(), i);
                    i = end + 1;
                    continue;
                }
            }
        }
        out += raw[i];
        from.push_back(i++);
    }
    from.push_back(raw.size());
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n'; }

// The candidates' addresses of a srcset ("a.png 1x, b.png 2x"): position and length.
// As a browser reads it, an address runs to a blank, so commas inside one (data:) stay.
std::vector<std::pair<std::size_t, std::size_t>> SrcsetAddresses(std::string_view v) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && (IsBlank(v[i]) || v[i] == ',')) ++i;
        if (i == v.size()) break;
        const std::size_t start = i;
        while (i < v.size() && !IsBlank(v[i])) ++i;
        std::size_t end = i;
        const bool descriptors = v[end - 1] != ',';
        while (end > start && v[end - 1] == ',') --end;
        out.emplace_back(start, end - start);
        if (!descriptors) continue;
        for (int paren = 0; i < v.size() && (v[i] != ',' || paren > 0); ++i) {
            if (v[i] == '(') ++paren;
            if (v[i] == ')' && paren > 0) --paren;
        }
    }
    return out;
}

// srcset is captured candidate by candidate and rewritten to the keys, descriptors kept:
// browsers prefer it to src, and dropping it would lose the sharp pictures on dense
// screens. data-src and data-srcset belong to lazy-loading scripts and are left alone.
std::vector<InlineReference> ScanInline(std::string_view page, const std::string& base) {
    std::vector<InlineReference> out;
    auto addCss = [&](std::string_view css, auto&& pagePosition) {
        for (const CssReference& c : ScanCss(css)) {
            InlineReference in{FromCss(c, base), true, c.quote};
            in.ref.position = pagePosition(c.position);
            in.ref.length = pagePosition(c.position + c.length) - in.ref.position;
            out.push_back(std::move(in));
        }
    };
    HtmlTagReader reader(page, {"style", "srcset"});
    HtmlTag tag;
    std::vector<std::size_t> from;
    while (reader.Next(tag)) {
        if (tag.closing) continue;
        if (const HtmlAttribute* a = tag.Find("style"); a && a->hasValue) {
            const std::string css = DecodeAttribute(a->value, from);
            addCss(css, [&](std::size_t at) { return a->valuePos + from[at]; });
        }
        if (EqualsNoCase(tag.name, "style") && tag.terminated) {
            const std::size_t end = std::min(tag.rawTextEnd, page.size());
            addCss(page.substr(tag.end, end - tag.end),
                   [&](std::size_t at) { return tag.end + at; });
        }
        const HtmlAttribute* srcset = tag.Find("srcset");
        if (!srcset || !srcset->hasValue ||
            !(EqualsNoCase(tag.name, "img") || EqualsNoCase(tag.name, "source"))) {
            continue;
        }
        for (auto [at, length] : SrcsetAddresses(srcset->value)) {
            const std::string address = DecodeHtmlEntities(srcset->value.substr(at, length));
            if (address.size() >= 5 &&
                EqualsNoCase(std::string_view(address).substr(0, 5), "data:"))
                continue;
            InlineReference in;
            in.ref.kind = PageReference::kPicture;
            in.ref.text = address;
            in.ref.location = CombineUrl(base, address);
            in.ref.location.erase(std::min(in.ref.location.find('#'), in.ref.location.size()));
            in.ref.position = srcset->valuePos + at;
            in.ref.length = length;
            out.push_back(std::move(in));
        }
    }
    return out;
}

std::string ReplaceInline(std::string_view page, std::vector<InlineReference>& refs) {
    std::sort(refs.begin(), refs.end(), [](const InlineReference& a, const InlineReference& b) {
        return a.ref.position < b.ref.position;
    });
    std::string out;
    out.reserve(page.size());
    std::size_t from = 0;
    for (const InlineReference& in : refs) {
        if (!in.ref.replace || in.ref.position < from) continue;
        out.append(page.substr(from, in.ref.position - from));
        out += in.ref.replacement;
        from = in.ref.position + in.ref.length;
    }
    out.append(page.substr(from));
    return out;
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
    CPageScanner scanner;
    scanner.ScanPage(page, base, settings.captureResources);
    auto& refs = scanner.References();
    std::vector<InlineReference> inlineRefs = ScanInline(page, base);

    std::vector<const PageReference*> all;
    all.reserve(refs.size() + inlineRefs.size());
    for (const PageReference& ref : refs) all.push_back(&ref);
    for (const InlineReference& in : inlineRefs) all.push_back(&in.ref);
    SheetWork work;
    work.parallel = depth == 0;
    // What the notebook holds already needs no fetching.
    const std::map<std::string, std::string> known = Resolve(note, all, settings, run, depth, work);

    bool replaced = false;
    std::vector<std::string> sheetKeys;
    auto listKey = [&](const PageReference& ref, const std::string& key) {
        note.m_attachments.push_back(key);
        if (ref.isStyleSheet) sheetKeys.push_back(key);
    };
    for (PageReference& ref : refs) {
        if (Cancelled(note)) break;
        if (ref.kind == PageReference::kHyperlink) {
            if (ref.location == ref.text || ref.location.empty()) continue;
            // The marker keeps later references from matching inside this address.
            const std::string& loc = ref.location;
            ref.replacement = loc.size() <= 3
                                  ? loc
                                  : loc.substr(0, loc.size() - 3) + std::string(kPlaceholder) +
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
            listKey(ref, ref.text);
            continue;
        }
        auto it = known.find(ref.location);
        if (it == known.end() || it->second.empty()) continue;
        listKey(ref, it->second);
        ref.replacement = it->second;
        ref.replace = replaced = true;
    }
    for (InlineReference& in : inlineRefs) {
        if (Cancelled(note)) break;
        PageReference& ref = in.ref;
        bool isKey;
        {
            std::lock_guard guard(doc->Lock());
            isKey = doc->FindAttachment(ref.text) != nullptr;
        }
        if (isKey) {
            if (settings.captureResources || ref.isStyleSheet) listKey(ref, ref.text);
            continue;
        }
        auto it = known.find(ref.location);
        if (it == known.end() || it->second.empty()) continue;
        listKey(ref, it->second);
        ref.replacement =
            in.inCss ? EscapeCssAddress(it->second + std::string(Fragment(ref.text)), in.quote)
                     : it->second;
        ref.replace = replaced = true;
    }

    std::set<std::string> seen;
    std::vector<std::string> fromSheets;
    for (const std::string& key : sheetKeys) ListSheetKeys(*doc, key, 0, seen, fromSheets);
    std::set<std::string> listed(note.m_attachments.begin(), note.m_attachments.end());
    for (std::string& key : fromSheets) {
        if (listed.insert(key).second) note.m_attachments.push_back(std::move(key));
    }

    if (replaced) {
        if (ownContent) note.m_captureFlag = 1;
        // The positions refer to the page as scanned, so they go first; the scanner's
        // rewrite finds its texts wherever they stand.
        page = scanner.RewritePage(ReplaceInline(page, inlineRefs));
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
