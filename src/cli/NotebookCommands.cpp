// Commands that read, convert and change notebooks.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/NotebookDump.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"
#include "model/FileUtil.h"

namespace tessely::cli {

namespace {
// Appends all of stdin to data in 64 KiB reads. fread returns 0 both at end of file and on an
// error, so only ferror tells them apart; an empty stdin succeeds and leaves data unchanged.
bool ReadStdin(std::vector<char>& data) {
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    return !std::ferror(stdin);
}
}  // namespace

// Writes an empty notebook, but only to a path that does not exist yet.
int CmdNew(const CliArgs& args) {
    if (args.positional.size() != 1) return Usage("new takes one file name");
    const std::string& path = args.positional[0];
    // An empty notebook never replaces one that holds notes.
    std::error_code ec;
    // symlink_status makes even a dangling symbolic link count as existing; a status that cannot
    // be read has type none, which exists treats as absent.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return Fail(kBadFile, path + ": already exists");
    }
    CTesselyDoc doc;
    return SaveNotebook(doc, path);
}

// Prints the whole notebook as the JSON of DumpNotebookJson; only a failed write to stdout turns
// into kBadFile here.
int CmdDump(const CliArgs& args) {
    if (args.positional.size() != 1) return Usage("dump takes one file name");
    CTesselyDoc doc;
    if (int rc = OpenNotebook(args.positional[0], args, doc)) return rc;
    std::string json = DumpNotebookJson(doc);
    return WriteStdout(json.data(), json.size()) ? kOk : Fail(kBadFile, "cannot write the output");
}

// OpenNote takes the file name and the note ID from the two positionals and sets note. The content
// bytes go out as stored, with no newline added.
int CmdCat(const CliArgs& args) {
    if (args.positional.size() != 2) return Usage("cat takes a file name and a note ID");
    CTesselyDoc doc;
    CNote* note;
    if (int rc = OpenNote(args, doc, note)) return rc;
    if (!WriteStdout(note->m_content.data(), note->m_content.size())) {
        return Fail(kBadFile, "cannot write the output");
    }
    return kOk;
}

int CmdSave(const CliArgs& args) {
    if (args.positional.size() != 2) return Usage("save takes a file name and an output name");
    CTesselyDoc doc;
    if (int rc = OpenNotebook(args.positional[0], args, doc)) return rc;
    return SaveNotebook(doc, args.positional[1]);
}

// The notebook is opened for change before the content is read, so a notebook that cannot be
// opened fails before stdin is consumed.
int CmdAdd(const CliArgs& args) {
    if (args.positional.size() != 2) return Usage("add takes a file name and a title");
    const std::string& path = args.positional[0];
    CTesselyDoc doc;
    if (int rc = OpenNotebookForChange(path, args, doc)) return rc;
    std::vector<char> content;
    std::string error;
    if (auto file = args.Option("file")) {
        if (!ReadWholeFile(*file, content, error)) return Fail(kBadFile, error);
    } else if (!ReadStdin(content)) {
        return Fail(kBadFile, "cannot read the note from stdin");
    }
    // The category path comes from --category, or an empty string when none is given.
    CNoteCata* category = FindOrCreateCategory(*doc.Root(), args.Option("category").value_or(""));
    if (!category) return Fail(kBadFile, "cannot make the category");
    CNote* note = category->NewNote(category->UniqueTitle(args.positional[1]));
    // Without --ext the note gets the extension "htm".
    note->m_strExt = args.Option("ext").value_or("htm");
    note->m_content = std::move(content);
    if (int rc = SaveNotebook(doc, path)) return rc;
    // The ID is printed only after SaveNotebook succeeded, so a script never reads the ID of a
    // note that was not saved.
    std::cout << note->m_id << "\n";
    return kOk;
}

// The file is read straight through FileSource rather than OpenNotebook, so --password plays no
// part in opening it; it is only the new password.
int CmdProtect(const CliArgs& args) {
    if (args.positional.size() != 1) return Usage("protect takes one file name");
    auto modeText = args.Option("mode");
    // Only the exact texts "0", "1" and "2" pass, which keeps the atoi below from seeing anything
    // else.
    if (!modeText || (*modeText != "0" && *modeText != "1" && *modeText != "2")) {
        return Usage("protect needs --mode 0, 1 or 2");
    }
    std::string password = args.Option("password").value_or("");
    if (password.size() > CDocProtected::kMaxPasswordLength) {
        return Usage("a password has at most 20 bytes");
    }
    const std::string& path = args.positional[0];
    CTesselyDoc doc;
    FileSource source;
    if (!source.Open(path)) return Fail(kBadFile, path + ": " + source.ErrorText());
    if (!doc.Read(source)) return Fail(kBadFile, path + ": " + doc.ErrorText());
    CDocProtected& protection = doc.Protection();
    // Changing or removing a password needs the old one.
    if (protection.HasPassword()) {
        auto old = args.Option("old-password");
        if (!old) return Fail(kPassword, path + ": the old password is needed");
        if (!protection.CheckPassword(*old)) return Fail(kPassword, path + ": wrong old password");
    }
    int mode = std::atoi(modeText->c_str());
    // Mode 0, or any mode with no --password, removes the protection; for example --mode 2 alone
    // removes it rather than setting one.
    if (mode == 0 || password.empty()) {
        protection.RemovePassword(args.Option("old-password").value_or(""));
    } else {
        protection.SetPassword(password, mode);
    }
    return SaveNotebook(doc, path);
}

}  // namespace tessely::cli
