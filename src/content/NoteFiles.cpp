/*
 * Writes a note's content to disk and reads it back, together with the attachment files a page
 * needs. GetNoteFilePath gives a stored note its working file name once and keeps it in
 * m_workingFile; SaveNoteToFile then writes either that working file with attachments beside it,
 * or an export with attachments in a "<stem>.files" folder, rewriting the page's references to
 * match. Pages go through ScanPageLinks and RewritePageLinks, style sheets through ScanCss and
 * RewriteCss, and AttachmentOf maps each address to an attachment. Attachment lookups and reads
 * happen under the document's lock.
 */
#include "content/NoteFiles.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>

#include "content/CssScanner.h"
#include "content/FileNames.h"
#include "content/HtmlText.h"
#include "content/PageCharset.h"
#include "content/PageLinks.h"
#include "content/Url.h"
#include "content/WorkingArea.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"

namespace fs = std::filesystem;

namespace tessely {

namespace {

// Working-file numbers: milliseconds, never the same twice in one process.
long long NextWorkingNumber() {
    // Shared by all threads; the compare-exchange loop reloads prev whenever another call has
    // moved it, so two calls in the same millisecond 1000 get 1000 and 1001. The steady clock
    // makes these counts, not times of day.
    static std::atomic<long long> last{0};
    long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    long long prev = last.load();
    long long next;
    do {
        next = std::max(now, prev + 1);
    } while (!last.compare_exchange_weak(prev, next));
    return next;
}

bool WriteBytes(const std::string& path, const char* data, std::size_t size, std::string* error) {
    std::string why;
    // error is set only on failure and only when the caller passed one.
    bool ok = AtomicWriteFile(
        path, [&](ByteSink& sink) { sink.Write(data, size); }, why);
    if (!ok && error) *error = why;
    return ok;
}

// Only these two extensions get attachment handling; every other note is written byte for byte.
bool IsPageType(const std::string& ext) { return ext == "htm" || ext == "xml"; }

// The name an attachment key is written under, and how a page refers to it.
std::string KeyFileName(const std::string& key) { return SafeFileName(key, "tsl"); }

bool IsCssKey(const std::string& key) {
    // The suffix test ignores case, so "Site.CSS" counts as a sheet.
    return key.size() >= 4 && LowerAscii(std::string_view(key).substr(key.size() - 4)) == ".css";
}

// How a page or sheet beside the attachments' files refers to the file of key.
std::string FileReference(const std::string& prefix, const std::string& key, bool utf8) {
    const std::string name = KeyFileName(key);
    // The declared charset chooses between the escaped UTF-8 path form and the ASCII address form.
    return prefix + (utf8 ? EscapeUrlPath(name) : AsciiAddress(name));
}

// A sheet's references to attachments as references to their files beside it; the
// sheet's bytes unchanged when they are that already.
std::vector<char> SheetForFiles(const CTesselyDoc& doc, const std::vector<char>& data) {
    const std::string css(data.begin(), data.end());
    std::vector<CssReference> refs = ScanCss(css);
    const bool utf8 = IsUtf8Charset(DeclaredCssCharset(css));
    bool any = false;
    for (CssReference& ref : refs) {
        const CNoteAttatch* att = AttachmentOf(doc, ref.url);
        if (!att) continue;
        // The original reference's "#..." part is appended so an anchor into the file survives.
        std::string reference =
            FileReference("", att->Key(), utf8) + std::string(Fragment(ref.url));
        if (reference == ref.url) continue;
        ref.replacement = std::move(reference);
        ref.replace = any = true;
    }
    // When every reference already points at its file, the sheet's original bytes are returned
    // without a rewrite.
    if (!any) return data;
    const std::string rewritten = RewriteCss(css, refs);
    return std::vector<char>(rewritten.begin(), rewritten.end());
}

// Writes the attachments the note uses into folder under their file names, style sheets
// with their references made to fit. False when one could not be written.
bool WriteAttachmentFiles(const std::vector<std::string>& keys, const CTesselyDoc& doc,
                          const std::string& folder, std::string* error) {
    bool ok = true;
    for (const std::string& key : keys) {
        // The lock is taken for each key, held across its write and released between keys.
        std::lock_guard guard(doc.Lock());
        const CNoteAttatch* att = doc.FindAttachment(key);
        if (!att) continue;
        const std::string path = folder + "/" + KeyFileName(key);
        std::error_code ec;
        // Anything already at the path, a symbolic link included, is kept untouched and counts as
        // written.
        if (fs::exists(fs::symlink_status(path, ec))) continue;
        bool written;
        if (IsCssKey(key)) {
            const std::vector<char> sheet = SheetForFiles(doc, att->m_data);
            written = WriteBytes(path, sheet.data(), sheet.size(), nullptr);
        } else {
            written = WriteBytes(path, att->m_data.data(), att->m_data.size(), nullptr);
        }
        // A failure does not stop the loop; error holds the last path that failed.
        if (!written) {
            ok = false;
            if (error) *error = path + ": cannot be written";
        }
    }
    return ok;
}

// Rewrites the page's references to attachments, wherever they stand (tags, srcset,
// style blocks and attributes), into prefix + the attachment's file name. False when
// none needed it. named receives the keys referred to.
bool RewriteAttachmentReferences(std::string& page, const CTesselyDoc& doc,
                                 const std::string& prefix, std::vector<std::string>& named) {
    std::vector<PageLink> links = ScanPageLinks(page, std::string());
    const bool utf8 = IsUtf8Charset(DeclaredPageCharset(page));
    bool any = false;
    {
        std::lock_guard guard(doc.Lock());
        for (PageLink& link : links) {
            // Hyperlinks, the base element and kInsert places are not resources of the page and
            // are left as they are.
            if (link.role == PageLink::Role::kHyperlink || link.role == PageLink::Role::kBase ||
                link.place == PageLink::Place::kInsert)
                continue;
            const CNoteAttatch* att = AttachmentOf(doc, link.address);
            if (!att) continue;
            // The key is recorded even when its reference needs no change, so its file is still
            // written.
            named.push_back(att->Key());
            std::string reference =
                FileReference(prefix, att->Key(), utf8) + std::string(Fragment(link.address));
            if (reference == link.address) continue;
            link.replacement = std::move(reference);
            link.replace = any = true;
        }
    }
    // A base address left in a page stored before captures emptied it would send the
    // references to its files to the web.
    if (!named.empty()) {
        // Base addresses are emptied only when the page refers to at least one attachment.
        for (PageLink& link : links) {
            if (link.role != PageLink::Role::kBase) continue;
            link.replacement.clear();
            link.replace = any = true;
        }
    }
    if (any) page = RewritePageLinks(page, links);
    return any;
}

}  // namespace

std::string GetNoteFilePath(CNote& note, WorkingArea& area) {
    // A link note has no working file; its path is its source as stored.
    if (note.m_storage != CNote::kStored) return note.m_source;
    // The name is assigned on the first call and reused afterwards; with no document an unnamed
    // note yields an empty path, which callers take as a failure.
    if (note.m_workingFile.empty() && note.Document()) {
        std::string folder = area.GetWorkingFolder(*note.Document(), true);
        if (folder.empty()) return std::string();
        std::string ext = SafeFileName(note.m_strExt, "dat", 32);
        // The number comes from NextWorkingNumber, so two notes never share a working file name in
        // one process, e.g. "<folder>/tsl48213377.htm".
        note.m_workingFile = folder + "/tsl" + std::to_string(NextWorkingNumber()) + "." + ext;
    }
    return note.m_workingFile;
}

bool SaveToFileIfMissing(const CNoteAttatch& attachment, const std::string& path) {
    std::error_code ec;
    // An existing file or link at path is kept and counts as success.
    if (fs::exists(fs::symlink_status(path, ec))) return true;
    return WriteBytes(path, attachment.m_data.data(), attachment.m_data.size(), nullptr);
}

bool SaveNoteToFile(CNote& note, WorkingArea* area, const std::string& targetIn,
                    bool withFilesFolder, std::string* error) {
    std::string target = targetIn;
    // An empty target means the note's working file, which needs an area to be named.
    if (target.empty()) {
        target = area ? GetNoteFilePath(note, *area) : std::string();
        if (target.empty()) {
            if (error) *error = "the working folder cannot be created";
            return false;
        }
    }
    std::string ext = LowerAscii(note.m_strExt);
    CTesselyDoc* doc = note.Document();
    if (!IsPageType(ext) || !doc) {
        return WriteBytes(target, note.m_content.data(), note.m_content.size(), error);
    }
    std::string page(note.m_content.begin(), note.m_content.end());
    bool utf16 = IsUtf16LePage(page);
    // A UTF-16LE page is scanned as UTF-8, without its first two bytes, and converted back before
    // it is written.
    if (utf16) page = Utf16LePageToUtf8(std::string_view(page).substr(2));

    bool ok = true;
    if (!withFilesFolder) {
        // Display: attachments beside the working file under their keys. Pages refer to
        // them by bare key; only keys that are not safe file names need rewriting.
        std::string folder = PathFolder(target);
        // PathFolder's result ends in a separator, dropped here; an empty result means the current
        // folder.
        folder = folder.empty() ? "." : folder.substr(0, folder.size() - 1);
        std::vector<std::string> named;
        const bool rewritten = RewriteAttachmentReferences(page, *doc, std::string(), named);
        // Attachment errors are ignored for display; the note's own list and the keys the page
        // refers to are both written, and files already present are skipped.
        WriteAttachmentFiles(AttachmentsOfNote(note), *doc, folder, nullptr);
        WriteAttachmentFiles(named, *doc, folder, nullptr);
        if (!rewritten) {
            // With nothing rewritten, the stored bytes are written as they are, so the page never
            // goes through the UTF-16 conversion.
            return WriteBytes(target, note.m_content.data(), note.m_content.size(), error);
        }
    } else {
        // Export: a resource folder beside the target, named after it.
        std::string filesName = SafeFileName(PathStem(target) + ".files");
        std::string filesFolder = PathFolder(target) + filesName;
        std::error_code ec;
        fs::create_directory(filesFolder, ec);
        // The result of create_directory is not checked: a folder that exists already is reused,
        // but a link or a file in its place ends the export.
        if (!fs::is_directory(fs::symlink_status(filesFolder, ec))) {
            if (error) *error = filesFolder + ": cannot be created";
            return false;
        }
        const bool utf8 = IsUtf8Charset(DeclaredPageCharset(page));
        std::vector<std::string> named;
        RewriteAttachmentReferences(
            page, *doc, (utf8 ? EscapeUrlPath(filesName) : AsciiAddress(filesName)) + "/", named);
        ok = WriteAttachmentFiles(AttachmentsOfNote(note), *doc, filesFolder, error);
        // The second list is written even when the first failed, and ok keeps either failure.
        ok = WriteAttachmentFiles(named, *doc, filesFolder, error) && ok;
    }
    if (utf16) page = Utf8ToUtf16LePage(page);
    // The page is written even when an attachment failed; the result is false then.
    return WriteBytes(target, page.data(), page.size(), error) && ok;
}

bool ReloadFromFile(CNote& note, const std::string& pathIn, std::string* error) {
    // A link note has nothing to reload and counts as success.
    if (note.m_storage != CNote::kStored) return true;
    std::string path = pathIn.empty() ? note.m_workingFile : pathIn;
    // A stored note that never got a working file fails without setting error.
    if (path.empty()) return false;
    std::vector<char> data;
    std::string why;
    if (!ReadWholeFile(path, data, why, kMaxNoteFileBytes)) {
        if (error) *error = why;
        return false;
    }
    // The content is replaced only after the whole file was read.
    note.m_content = std::move(data);
    return true;
}

const CNoteAttatch* AttachmentOf(const CTesselyDoc& doc, std::string_view address) {
    // Query and fragment are cut off first: "pic.png?v=2#a" looks up "pic.png".
    const std::string name(address.substr(0, address.find_first_of("?#")));
    if (name.empty()) return nullptr;
    if (const CNoteAttatch* att = doc.FindAttachment(name)) return att;
    if (name.find('%') == std::string::npos) return nullptr;
    // The percent-decoded name is a second try only, e.g. "my%20pic.png" becomes "my pic.png".
    return doc.FindAttachment(PercentDecode(name));
}

std::string_view Fragment(std::string_view address) {
    const std::size_t hash = address.find('#');
    // The result keeps its "#", ready to append; empty when there is none.
    return hash == std::string_view::npos ? std::string_view() : address.substr(hash);
}

std::vector<std::string> AttachmentsOfNote(const CNote& note) {
    std::vector<std::string> keys;
    const CTesselyDoc* doc = note.Document();
    if (!doc) return keys;
    std::set<std::string> seen;
    std::lock_guard guard(doc->Lock());
    // Breadth first: the note's own keys in their order, then what its sheets name.
    std::vector<std::string> queue(note.m_attachments.begin(), note.m_attachments.end());
    // The queue grows while it is walked by index, so sheets named by sheets are scanned too; seen
    // ends cycles, and keys the document does not hold are skipped.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const CNoteAttatch* att = doc->FindAttachment(queue[i]);
        if (!att || !seen.insert(queue[i]).second) continue;
        keys.push_back(queue[i]);
        if (!IsCssKey(queue[i])) continue;
        const std::string css(att->m_data.begin(), att->m_data.end());
        for (const CssReference& ref : ScanCss(css)) {
            if (const CNoteAttatch* named = AttachmentOf(*doc, ref.url)) {
                if (!seen.count(named->Key())) queue.push_back(named->Key());
            }
        }
    }
    return keys;
}

}  // namespace tessely
