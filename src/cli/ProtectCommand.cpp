// tessely-cli protect: set, change or remove a notebook's password.

#include <cstdlib>

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/NotebookLock.h"

namespace tessely::cli {

// The mode and the password length are checked before the lock is taken, so a usage error never
// waits for another program.
int CmdProtect(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 1) return Usage(io, "protect takes one file name");
    auto modeText = args.Option("mode");
    if (!modeText || (*modeText != "0" && *modeText != "1" && *modeText != "2")) {
        return Usage(io, "protect needs --mode 0, 1 or 2");
    }
    std::string password = args.Option("password").value_or("");
    if (password.size() > CDocProtected::kMaxPasswordLength) {
        return Usage(io, "a password has at most 20 bytes");
    }
    const std::string& path = args.positional[0];
    NotebookLock lock;
    // The lock is taken before the read and held by the local until the function returns, so the
    // read, the password check and the save all happen under it.
    if (int rc = LockExistingNotebook(io, path, lock)) return rc;
    CTesselyDoc doc;
    FileSource source;
    if (!source.Open(path)) return Fail(io, kBadFile, path + ": " + source.ErrorText());
    if (!doc.Read(source)) return Fail(io, kBadFile, path + ": " + doc.ErrorText());
    CDocProtected& protection = doc.Protection();
    // Changing or removing a password needs the old one.
    if (protection.HasPassword()) {
        auto old = args.Option("old-password");
        if (!old) return Fail(io, kPassword, path + ": the old password is needed");
        if (!protection.CheckPassword(*old)) {
            return Fail(io, kPassword, path + ": wrong old password");
        }
    }
    // atoi cannot fail here: modeText was checked to be exactly "0", "1" or "2".
    int mode = std::atoi(modeText->c_str());
    // Mode 0, or any mode with an empty --password, removes the protection; for example --mode 1
    // with no --password removes it.
    if (mode == 0 || password.empty()) {
        protection.RemovePassword(args.Option("old-password").value_or(""));
    } else {
        protection.SetPassword(password, mode);
    }
    return SaveNotebook(io, doc, path);
}

}  // namespace tessely::cli
