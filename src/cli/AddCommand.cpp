// tessely-cli add: a note from a file or from standard input.

#include <ostream>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "model/CTesselyDoc.h"
#include "model/FileUtil.h"
#include "model/NotebookLock.h"

namespace tessely::cli {

int CmdAdd(const CliArgs& args, CliStreams& io) {
    // Exactly two positional arguments: the notebook path and the title of the note.
    if (args.positional.size() != 2) return Usage(io, "add takes a file name and a title");
    const std::string& path = args.positional[0];
    CTesselyDoc doc;
    NotebookLock lock;
    // The notebook is opened for change under the lock; any nonzero code is returned as the exit
    // code.
    if (int rc = OpenNotebookForChange(io, path, args, doc, lock)) return rc;
    std::vector<char> content;
    std::string error;
    // The content comes from the file named by the file option when it is given, otherwise from
    // all of standard input.
    if (auto file = args.Option("file")) {
        if (!ReadWholeFile(*file, content, error)) return Fail(io, kBadFile, error);
    } else if (!ReadAllInput(io, content)) {
        return Fail(io, kBadFile, "cannot read the note from stdin");
    }
    CNoteCata* category = nullptr;
    if (int rc = CategoryFromOption(io, args, doc, category)) return rc;
    CNote* note = category->NewNote(category->UniqueTitle(args.positional[1]));
    // The extension is htm unless an ext option gives another.
    note->m_strExt = args.Option("ext").value_or("htm");
    note->m_content = std::move(content);
    if (int rc = SaveNotebook(io, doc, path)) return rc;
    // The new note's id is printed only after the notebook has been saved.
    io.out << note->m_id << "\n" << std::flush;
    return kOk;
}

}  // namespace tessely::cli
