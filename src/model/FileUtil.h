#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessely {

class ByteSink;

// Reads a whole file into data. False with error set when it cannot be read, is not
// a regular file, or holds more than maxBytes.
bool ReadWholeFile(const std::string& path, std::vector<char>& data, std::string& error,
                   std::uint64_t maxBytes = UINT64_MAX);

// Writes a file so that a crash, a kill or a full disk leaves the old file whole:
// the bytes go to a temporary file "NAME.tmp-XXXXXX" in the same folder, which is
// flushed to disk and renamed over the old one. A symbolic link is followed, so the
// file it points to is replaced and the link stays. The new file keeps the old one's
// permissions, and its owner and group where the process may give them; a file made anew
// gets mode less the umask. Temporary files that an
// interrupted write of the same file left behind are removed. False with error set on
// any failure; the temporary file is then removed. Copies that can be made again
// (working and exported files) may skip the flush to disk.
bool AtomicWriteFile(const std::string& path, const std::function<void(ByteSink&)>& write,
                     std::string& error, unsigned mode = 0666, bool durable = true);

// The file a write to path lands on: path with symbolic links in its last component
// followed, however many. False with error set on a loop or an unreadable link.
bool ResolveFinalLink(const std::string& path, std::string& target, std::string& error);

// One version of a file on disk. Another program's save changes at least one member, whether
// it renames a new file over the old one (a sync tool) or writes in place.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path, symbolic links followed; nothing when there is none.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace tessely
