#include "content/MailHandOver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "content/FileNames.h"
#include "content/FolderExport.h"
#include "content/NoteFiles.h"
#include "content/Url.h"
#include "content/WorkingArea.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"

namespace fs = std::filesystem;

namespace tessely {

namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr int kMaxMailFolders = 100000;

// A fresh folder of our own for one mail; never one that exists already.
bool MakeMailFolder(const std::string& root, std::string& folder, std::string& error) {
    for (int n = 0; n < kMaxMailFolders; ++n) {
        std::string path = root + "/tslmail" + std::to_string(n);
        if (::mkdir(path.c_str(), 0700) == 0) {
            ::chmod(path.c_str(), 0700);
            folder = path;
            return true;
        }
        if (errno != EEXIST) {
            error = path + ": cannot be created: " + std::strerror(errno);
            return false;
        }
    }
    error = root + ": no free name for a mail folder";
    return false;
}

// Display names are unique in the mail folder: a clash gets " (2)" before the extension.
class MailFolder {
public:
    explicit MailFolder(std::string path) : m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }
    std::string Place(const std::string& name) {
        std::string stem = PathStem(name);
        std::string ext = PathExtension(name);
        std::string chosen = name;
        for (unsigned n = 2; m_names.count(chosen); ++n) {
            chosen = stem + " (" + std::to_string(n) + ")" + ext;
        }
        m_names.insert(chosen);
        return m_path + "/" + chosen;
    }

private:
    std::string m_path;
    std::set<std::string> m_names;
};

// The local file a note's mail is made from: its working file (written when missing),
// or the local file a link note points to.
bool SourceFile(CNote& note, WorkingArea& area, std::string& path, std::string& error) {
    path = GetNoteFilePath(note, area);
    if (note.m_storage != CNote::kStored) {
        if (LowerAscii(path.substr(0, 5)) == "file:") path = FileUrlToPath(path);
        std::error_code ec;
        if (path.empty() || path[0] != '/' || !fs::is_regular_file(path, ec)) {
            error = "the note links to " + note.m_source + ", which is not a local file to attach";
            return false;
        }
        return true;
    }
    if (path.empty()) {
        error = "the working folder cannot be created";
        return false;
    }
    std::error_code ec;
    // As shown: a working file that exists is what the user sees (and may have changed
    // outside), unless capture has rewritten the page since it was written.
    if (!fs::exists(fs::symlink_status(path, ec)) || note.m_captureFlag) {
        if (!SaveNoteToFile(note, &area, std::string(), false, &error)) {
            if (error.empty()) error = path + ": cannot be written";
            return false;
        }
    }
    return true;
}

bool CopyFile(const std::string& from, const std::string& to, std::string& error) {
    std::vector<char> data;
    if (!ReadWholeFile(from, data, error, kMaxNoteFileBytes)) return false;
    return AtomicWriteFile(
        to, [&](ByteSink& sink) { sink.Write(data.data(), data.size()); }, error, 0600, false);
}

bool WriteMailFiles(CNote& note, const std::string& source, MailFolder& folder,
                    std::vector<std::string>& files, std::string& error) {
    if (LowerAscii(note.m_strExt) != "htm") {
        std::string name = SafeFileName(source.substr(source.rfind('/') + 1), "note");
        files.push_back(folder.Place(name));
        return CopyFile(source, files.back(), error);
    }
    std::string title =
        SafeFileName(CleanExportName(note.Title()), "note", kMaxNameBytes - 4) + ".htm";
    files.push_back(folder.Place(title));
    if (!CopyFile(source, files.back(), error)) return false;

    CTesselyDoc* doc = note.Document();
    if (!doc) return true;
    // What the page and its style sheets use, as display writes it beside the page.
    const std::vector<std::string> keys = AttachmentsOfNote(note);
    std::lock_guard guard(doc->Lock());
    for (const auto& key : keys) {
        const CNoteAttatch* att = doc->FindAttachment(key);
        if (!att) continue;
        // The name the working file refers to it by, so the page still works once saved.
        files.push_back(folder.Place(SafeFileName(key, "tsl")));
        const std::vector<char>& data = att->m_data;
        if (!AtomicWriteFile(
                files.back(), [&](ByteSink& sink) { sink.Write(data.data(), data.size()); }, error,
                0600, false)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool SendByMail(CNote& note, WorkingArea& area, const MailSender& send, std::string* error) {
    std::string why;
    std::string folderPath;
    try {
        std::string source;
        if (!SourceFile(note, area, source, why)) {
            if (error) *error = why;
            return false;
        }
        std::error_code ec;
        std::string root = fs::absolute(area.Root(), ec).lexically_normal().string();
        if (ec) root = area.Root();
        if (!root.empty() && root.back() == '/' && root.size() > 1) root.pop_back();
        if (!MakeMailFolder(root, folderPath, why)) {
            if (error) *error = why;
            return false;
        }
        MailFolder folder(folderPath);
        std::vector<std::string> files;
        if (WriteMailFiles(note, source, folder, files, why) && send && send(files, why)) {
            return true;
        }
        if (why.empty()) why = "the mail program could not be started";
    } catch (const std::exception& e) {
        why = e.what();
    }
    // Nothing reads a mail that was not handed over.
    if (!folderPath.empty()) {
        std::error_code ec;
        fs::remove_all(folderPath, ec);
    }
    if (error) *error = why;
    return false;
}

}  // namespace tessely
