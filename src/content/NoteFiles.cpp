#include "content/NoteFiles.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>

#include "content/FileNames.h"
#include "content/HtmlText.h"
#include "content/PageScanner.h"
#include "content/WorkingArea.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"

namespace fs = std::filesystem;

namespace tessely {

namespace {

// Working-file numbers: milliseconds, never the same twice in one process.
long long NextWorkingNumber() {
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
    bool ok = AtomicWriteFile(
        path, [&](ByteSink& sink) { sink.Write(data, size); }, why);
    if (!ok && error) *error = why;
    return ok;
}

bool IsPageType(const std::string& ext) { return ext == "htm" || ext == "xml"; }

// The name an attachment key is written under, and how a page refers to it.
std::string KeyFileName(const std::string& key) { return SafeFileName(key, "tsl"); }

// Rewrites references to attachments into prefix + escaped file name. Returns the page
// unchanged when no reference needed it.
bool RewriteAttachmentReferences(std::string& page, const CTesselyDoc& doc,
                                 const std::string& prefix, const std::string& folder,
                                 std::string* error) {
    CPageScanner scanner;
    scanner.ScanPage(page, std::string(), false);
    bool any = false;
    bool ok = true;
    for (PageReference& ref : scanner.References()) {
        std::unique_lock guard(doc.Lock());
        const CNoteAttatch* att = doc.FindAttachment(ref.text);
        if (!att) continue;
        std::string name = KeyFileName(att->Key());
        if (!folder.empty() && !SaveToFileIfMissing(*att, folder + "/" + name)) {
            ok = false;
            if (error) *error = folder + "/" + name + ": cannot be written";
        }
        guard.unlock();
        std::string reference = prefix + EscapeUrlPath(name);
        if (reference != ref.text) {
            ref.replace = true;
            ref.replacement = reference;
            any = true;
        }
    }
    if (any) page = scanner.RewritePage(page);
    return ok;
}

}  // namespace

std::string GetNoteFilePath(CNote& note, WorkingArea& area) {
    if (note.m_storage != CNote::kStored) return note.m_source;
    if (note.m_workingFile.empty() && note.Document()) {
        std::string folder = area.GetWorkingFolder(*note.Document(), true);
        if (folder.empty()) return std::string();
        std::string ext = SafeFileName(note.m_strExt, "dat", 32);
        note.m_workingFile = folder + "/tsl" + std::to_string(NextWorkingNumber()) + "." + ext;
    }
    return note.m_workingFile;
}

bool SaveToFileIfMissing(const CNoteAttatch& attachment, const std::string& path) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return true;
    return WriteBytes(path, attachment.m_data.data(), attachment.m_data.size(), nullptr);
}

bool SaveNoteToFile(CNote& note, WorkingArea* area, const std::string& targetIn,
                    bool withFilesFolder, std::string* error) {
    std::string target = targetIn;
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
    if (utf16) page = Utf16LePageToUtf8(std::string_view(page).substr(2));

    bool ok = true;
    if (!withFilesFolder) {
        // Display: attachments beside the working file under their keys. Pages refer to
        // them by bare key; only keys that are not safe file names need rewriting.
        std::string folder = PathFolder(target);
        folder = folder.empty() ? "." : folder.substr(0, folder.size() - 1);
        std::vector<std::string> keys;
        {
            std::lock_guard guard(doc->Lock());
            for (const auto& key : note.m_attachments) {
                const CNoteAttatch* att = doc->FindAttachment(key);
                if (!att) continue;
                if (EscapeUrlPath(KeyFileName(key)) != key) keys.push_back(key);
                SaveToFileIfMissing(*att, folder + "/" + KeyFileName(key));
            }
        }
        if (keys.empty()) {
            return WriteBytes(target, note.m_content.data(), note.m_content.size(), error);
        }
        RewriteAttachmentReferences(page, *doc, std::string(), std::string(), error);
    } else {
        // Export: a resource folder beside the target, named after it.
        std::string filesName = SafeFileName(PathStem(target) + ".files");
        std::string filesFolder = PathFolder(target) + filesName;
        std::error_code ec;
        fs::create_directory(filesFolder, ec);
        if (!fs::is_directory(fs::symlink_status(filesFolder, ec))) {
            if (error) *error = filesFolder + ": cannot be created";
            return false;
        }
        if (!note.m_attachments.empty()) {
            ok = RewriteAttachmentReferences(page, *doc, EscapeUrlPath(filesName) + "/",
                                             filesFolder, error);
        }
    }
    if (utf16) page = Utf8ToUtf16LePage(page);
    return WriteBytes(target, page.data(), page.size(), error) && ok;
}

bool ReloadFromFile(CNote& note, const std::string& pathIn, std::string* error) {
    if (note.m_storage != CNote::kStored) return true;
    std::string path = pathIn.empty() ? note.m_workingFile : pathIn;
    if (path.empty()) return false;
    std::vector<char> data;
    std::string why;
    if (!ReadWholeFile(path, data, why, kMaxNoteFileBytes)) {
        if (error) *error = why;
        return false;
    }
    note.m_content = std::move(data);
    return true;
}

}  // namespace tessely
