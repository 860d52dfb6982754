// tessely-cli: inspect, convert and protect notebooks from the command line.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

#include "cli/CliOptions.h"
#include "cli/NotebookDump.h"
#include "model/ByteIO.h"
#include "model/CategoryPath.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"

using namespace tessely;

namespace {

enum Exit { kOk = 0, kUsage = 1, kBadFile = 2, kPassword = 3, kUnknownNote = 4 };

const char kUsageText[] =
    "usage: tessely-cli COMMAND ...\n"
    "  new FILE.tsl                          write an empty notebook\n"
    "  dump FILE.tsl [--password PW]         print the notebook as JSON\n"
    "  cat FILE.tsl ID [--password PW]       write the content of note ID to stdout\n"
    "  save FILE.tsl OUT.tsl [--password PW] write the notebook in the current format\n"
    "  add FILE.tsl TITLE [--category PATH] [--ext EXT] [--file PATH] [--password PW]\n"
    "                                        add a note from a file or stdin; prints its ID\n"
    "  protect FILE.tsl --mode 0|1|2 [--password NEW] [--old-password OLD]\n"
    "                                        set, change or remove the protection\n"
    "exit codes: 0 success, 1 usage error, 2 unreadable or malformed file,\n"
    "            3 password needed or wrong, 4 unknown note\n";

int Usage(const std::string& error) {
    if (!error.empty()) std::cerr << "tessely-cli: " << error << "\n";
    std::cerr << kUsageText;
    return kUsage;
}

int Fail(int code, const std::string& message) {
    std::cerr << "tessely-cli: " << message << "\n";
    return code;
}

// Reads a notebook; an opening-protected one needs its password.
int OpenNotebook(const std::string& path, const CliArgs& args, CTesselyDoc& doc) {
    FileSource source;
    if (!source.Open(path)) return Fail(kBadFile, path + ": " + source.ErrorText());
    if (!doc.Read(source)) return Fail(kBadFile, path + ": " + doc.ErrorText());
    if (doc.Protection().IsOpenProtected()) {
        auto password = args.Option("password");
        if (!password) return Fail(kPassword, path + ": the notebook is protected by a password");
        if (!doc.Protection().CheckPassword(*password)) {
            return Fail(kPassword, path + ": wrong password");
        }
    }
    return kOk;
}

int SaveNotebook(CTesselyDoc& doc, const std::string& path) {
    std::string error;
    if (!AtomicWriteFile(path, [&](ByteSink& sink) { doc.Write(sink); }, error)) {
        return Fail(kBadFile, error);
    }
    return kOk;
}

bool WriteStdout(const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0;
}

bool ParseId(const std::string& text, std::uint32_t& id) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return false;
    id = static_cast<std::uint32_t>(value);
    return true;
}

int CmdNew(const CliArgs& args) {
    if (args.positional.size() != 1) return Usage("new takes one file name");
    CTesselyDoc doc;
    return SaveNotebook(doc, args.positional[0]);
}

int CmdDump(const CliArgs& args) {
    if (args.positional.size() != 1) return Usage("dump takes one file name");
    CTesselyDoc doc;
    if (int rc = OpenNotebook(args.positional[0], args, doc)) return rc;
    std::string json = DumpNotebookJson(doc);
    return WriteStdout(json.data(), json.size()) ? kOk : Fail(kBadFile, "cannot write the output");
}

int CmdCat(const CliArgs& args) {
    if (args.positional.size() != 2) return Usage("cat takes a file name and a note ID");
    std::uint32_t id;
    if (!ParseId(args.positional[1], id)) return Usage("not a note ID: " + args.positional[1]);
    CTesselyDoc doc;
    if (int rc = OpenNotebook(args.positional[0], args, doc)) return rc;
    const CNote* note = doc.FindNoteById(id);
    if (!note) return Fail(kUnknownNote, "no note with ID " + args.positional[1]);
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

bool ReadStdin(std::vector<char>& data) {
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    return !std::ferror(stdin);
}

int CmdAdd(const CliArgs& args) {
    if (args.positional.size() != 2) return Usage("add takes a file name and a title");
    const std::string& path = args.positional[0];
    CTesselyDoc doc;
    if (int rc = OpenNotebook(path, args, doc)) return rc;
    if (doc.Protection().IsWriteProtected()) {
        return Fail(kPassword, path + ": the notebook is write-protected");
    }
    std::vector<char> content;
    std::string error;
    if (auto file = args.Option("file")) {
        if (!ReadWholeFile(*file, content, error)) return Fail(kBadFile, error);
    } else if (!ReadStdin(content)) {
        return Fail(kBadFile, "cannot read the note from stdin");
    }
    CNoteCata* category = FindOrCreateCategory(*doc.Root(), args.Option("category").value_or(""));
    if (!category) return Fail(kBadFile, "cannot make the category");
    CNote* note = category->NewNote(category->UniqueTitle(args.positional[1]));
    note->m_strExt = args.Option("ext").value_or("htm");
    note->m_content = std::move(content);
    if (int rc = SaveNotebook(doc, path)) return rc;
    std::cout << note->m_id << "\n";
    return kOk;
}

int CmdProtect(const CliArgs& args) {
    if (args.positional.size() != 1) return Usage("protect takes one file name");
    auto modeText = args.Option("mode");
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
    if (mode == 0 || password.empty()) {
        protection.RemovePassword(args.Option("old-password").value_or(""));
    } else {
        protection.SetPassword(password, mode);
    }
    return SaveNotebook(doc, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsageText;
        return kOk;
    }
    struct Command {
        const char* name;
        std::vector<std::string> valued;
        std::vector<std::string> flags;
        std::function<int(const CliArgs&)> run;
    };
    const Command commands[] = {
        {"new", {}, {}, CmdNew},
        {"dump", {"password"}, {}, CmdDump},
        {"cat", {"password"}, {}, CmdCat},
        {"save", {"password"}, {}, CmdSave},
        {"add", {"category", "ext", "file", "password"}, {}, CmdAdd},
        {"protect", {"mode", "password", "old-password"}, {}, CmdProtect},
    };
    for (const auto& c : commands) {
        if (command != c.name) continue;
        CliArgs args;
        std::string error;
        if (!ParseCliArgs(argc, argv, 2, c.valued, c.flags, args, error)) return Usage(error);
        try {
            return c.run(args);
        } catch (const std::bad_alloc&) {
            return Fail(kBadFile, "not enough memory");
        } catch (const std::exception& e) {
            return Fail(kBadFile, e.what());
        }
    }
    return Usage("unknown command " + command);
}
