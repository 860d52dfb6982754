#include "content/FolderExport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "content/FileNames.h"
#include "content/NoteFiles.h"
#include "model/CNote.h"
#include "model/CNoteCata.h"

namespace fs = std::filesystem;

namespace tessely {

namespace {

// Leaves room for a " (N)" and an extension in a 255-byte name, and keeps a page's
// "<stem>.files" folder inside the length the resource-folder naming allows, so two
// long titles never end up sharing one folder.
constexpr std::size_t kMaxStemBytes = 180;
constexpr std::size_t kMaxExtBytes = 32;
constexpr std::size_t kMaxReportedErrors = 10;

class ErrorList {
public:
    void Add(std::string text) {
        if (m_lines.size() < kMaxReportedErrors) m_lines.push_back(std::move(text));
        ++m_count;
    }
    bool Empty() const { return m_count == 0; }
    std::string Text() const {
        std::string text;
        for (const auto& line : m_lines) text += (text.empty() ? "" : "\n") + line;
        if (m_count > m_lines.size()) {
            text += "\n... and " + std::to_string(m_count - m_lines.size()) + " more failures";
        }
        return text;
    }

private:
    std::vector<std::string> m_lines;
    std::size_t m_count = 0;
};

// Names given out in one folder during this run.
class FolderNames {
public:
    bool Free(const std::string& name) const { return !m_taken.count(LowerAscii(name)); }
    void Take(const std::string& name) { m_taken.insert(LowerAscii(name)); }

private:
    std::set<std::string> m_taken;
};

std::string Numbered(const std::string& stem, unsigned n) {
    return n < 2 ? stem : stem + " (" + std::to_string(n) + ")";
}

bool MakesResourceFolder(const std::string& ext) {
    std::string lower = LowerAscii(ext);
    return lower == "htm" || lower == "xml";
}

// Our own folder for a sub-category: made when missing; an existing real folder is
// used, anything else (a file, a link that could lead out of the export) is refused.
bool MakeFolder(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        error = path + ": cannot be created: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = path + ": exists and is not a folder";
        return false;
    }
    return true;
}

void ExportInto(const CNoteCata& category, const std::string& folder, ErrorList& errors);

// Writes a note into folder under a name no other thing of this run has there.
void ExportNote(CNote& note, const std::string& folder, FolderNames& names, ErrorList& errors) {
    std::string stem = SafeFileName(CleanExportName(note.Title()), "note", kMaxStemBytes);
    std::string ext = SafeFileName(note.m_strExt, "dat", kMaxExtBytes);
    bool withFolder = MakesResourceFolder(note.m_strExt);
    std::string file;
    std::string resources;
    for (unsigned n = 1;; ++n) {
        file = Numbered(stem, n) + "." + ext;
        // Named as the note writer names it, so a clash with it is seen here.
        resources = withFolder ? SafeFileName(PathStem(file) + ".files") : std::string();
        if (names.Free(file) && (resources.empty() || names.Free(resources))) break;
    }
    names.Take(file);
    if (!resources.empty()) names.Take(resources);
    std::string target = folder + "/" + file;
    std::string error;
    if (!SaveNoteToFile(note, nullptr, target, true, &error)) {
        errors.Add(error.empty() ? target + ": cannot be written" : error);
    }
}

// Writes a category into its own sub-folder of folder.
void ExportCategory(const CNoteCata& category, const std::string& folder, FolderNames& names,
                    ErrorList& errors) {
    std::string stem = SafeFileName(CleanExportName(category.Name()), "category", kMaxStemBytes);
    std::string sub;
    for (unsigned n = 1;; ++n) {
        sub = Numbered(stem, n);
        if (names.Free(sub)) break;
    }
    names.Take(sub);
    std::string path = folder + "/" + sub;
    std::string error;
    if (!MakeFolder(path, error)) {
        errors.Add(error);
        return;
    }
    ExportInto(category, path, errors);
}

void ExportInto(const CNoteCata& category, const std::string& folder, ErrorList& errors) {
    FolderNames names;
    for (const auto& [title, note] : category.Notes()) ExportNote(*note, folder, names, errors);
    for (const auto& [name, child] : category.Children())
        ExportCategory(*child, folder, names, errors);
}

// Makes the folder the user chose, runs write and reports what failed.
template <typename Write>
bool ExportRun(const std::string& folder, std::string* error, Write write) {
    std::error_code ec;
    // The target folder is the user's choice: a link to a folder is fine here.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        if (error) *error = folder + ": cannot be created";
        return false;
    }
    ErrorList errors;
    try {
        write(errors);
    } catch (const std::exception& e) {
        errors.Add(folder + ": " + e.what());
    }
    if (errors.Empty()) return true;
    if (error) *error = errors.Text();
    return false;
}

}  // namespace

std::string CleanExportName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (std::string_view("\\/:?\"<>|").find(c) != std::string_view::npos) c = ' ';
    }
    return out;
}

bool ExportToFolder(const CNoteCata& category, const std::string& folder, std::string* error) {
    return ExportRun(folder, error,
                     [&](ErrorList& errors) { ExportInto(category, folder, errors); });
}

bool ExportSelection(const std::vector<CNoteItem*>& objects, const std::string& folder,
                     std::string* error) {
    if (objects.size() == 1 && objects[0]->GetKind() == CNoteItem::kCategory) {
        return ExportToFolder(*static_cast<const CNoteCata*>(objects[0]), folder, error);
    }
    return ExportRun(folder, error, [&](ErrorList& errors) {
        FolderNames names;
        for (CNoteItem* object : objects) {
            if (object->GetKind() == CNoteItem::kNote) {
                ExportNote(*static_cast<CNote*>(object), folder, names, errors);
            } else if (object->GetKind() == CNoteItem::kCategory) {
                ExportCategory(*static_cast<const CNoteCata*>(object), folder, names, errors);
            }
        }
    });
}

}  // namespace tessely
