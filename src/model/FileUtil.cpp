/*
 * Reads whole files and writes them by replacement. AtomicWriteFile follows a link chain with
 * ResolveFinalLink and writes through a locked temporary file made by CreateTemp. It copies the
 * old file's owner and mode onto that file, renames it over the target, and then lets
 * RemoveStaleTemps delete unlocked leftovers of the same name. The lock held on each temporary
 * file until after the rename is what separates a leftover from a write in progress. StampOf
 * records a file's identity and times.
 */
#include "model/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "model/ArchiveError.h"
#include "model/ByteIO.h"

namespace tessely {

bool ReadWholeFile(const std::string& path, std::vector<char>& data, std::string& error,
                   std::uint64_t maxBytes) {
    // data is emptied up front, so every failure leaves it empty.
    data.clear();
    FileSource source;
    if (!source.Open(path)) {
        error = path + ": " + source.ErrorText();
        return false;
    }
    // Checked before allocating, so an oversized file costs no memory.
    if (source.Size() > maxBytes) {
        error = path + ": the file is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    try {
        data.resize(source.Size());
        // Keeps only the bytes Read returned. Both resizes may throw, and the catch turns that
        // into an error.
        data.resize(source.Read(data.data(), data.size()));
    } catch (const std::exception& e) {
        data.clear();
        error = e.what();
        return false;
    }
    return true;
}

namespace {
// "a/b.tes" gives "a", "/b.tes" gives "/", and "b.tes" gives ".".
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

constexpr char kTempMarker[] = ".tmp-";
constexpr std::size_t kTempSuffixLength = 6;
constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Matches exactly the target name, the marker and six characters from kTempLetters: for "nb", the
// entry "nb.tmp-a1B2c3" matches and "nb.tmp-a1B2c" does not.
bool IsOurTempName(const std::string& entry, const std::string& name) {
    const std::string prefix = name + kTempMarker;
    if (entry.size() != prefix.size() + kTempSuffixLength ||
        entry.compare(0, prefix.size(), prefix))
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        if (!std::strchr(kTempLetters, entry[i])) return false;
    }
    return true;
}

// Creates "target.tmp-XXXXXX" with mode less the umask, as open() applies it; mkstemp
// would make it 0600 whatever the umask says.
int CreateTemp(const std::string& target, unsigned mode, std::string& temp) {
    std::random_device random;
    // O_EXCL makes a name clash fail with EEXIST, which retries with new letters up to 100 times;
    // any other error returns -1 at once, with errno kept for the caller's message.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + kTempMarker;
        for (std::size_t i = 0; i < kTempSuffixLength; ++i) {
            temp += kTempLetters[random() % (sizeof kTempLetters - 1)];
        }
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Removes what an interrupted write of target left behind. A write in progress holds
// a lock on its temporary file, so another program's save of the same file is spared.
void RemoveStaleTemps(const std::string& target, const std::string& ownTemp) {
    const std::string name = NameOf(target);
    const std::string own = NameOf(ownTemp);
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == own || !IsOurTempName(entryName, name)) continue;
        struct stat st {};
        // Only regular files, checked without following links, are candidates.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // O_NONBLOCK keeps open from waiting if the entry was swapped for something else after
        // fstatat; fstat then confirms the same regular file by device and inode.
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // flock succeeds only when no save holds the file's lock, so only a leftover is unlinked.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_ino == st.st_ino &&
            opened.st_dev == st.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}
}  // namespace

bool ResolveFinalLink(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that does not exist, or is not a link, ends the walk; a missing file is then
        // created at target.
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        // A link reporting size 0 gets a 255-byte buffer. The one extra byte lets a result that
        // fills the buffer be recognised as truncated.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            error = path + ": cannot read the link " + target;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        // A relative link is taken from the link's folder: "/d/nb.tes" pointing to "x/nb.tes"
        // becomes "/d/x/nb.tes".
        target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
    }
    error = path + ": too many levels of symbolic links";
    return false;
}

bool AtomicWriteFile(const std::string& path, const std::function<void(ByteSink&)>& write,
                     std::string& error, unsigned mode, bool durable) {
    // Replacing a link would leave the notebook it points to unchanged.
    std::string target;
    if (!ResolveFinalLink(path, target, error)) return false;
    struct stat old {};
    // Uses stat of the resolved target; when stat fails, the target is treated as new.
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) {
            error = path + ": is a folder";
            return false;
        }
        if (!S_ISREG(old.st_mode)) {
            error = path + ": is not a regular file";
            return false;
        }
    }
    std::string temp;
    // Only permission bits are passed, and open then applies the umask.
    int fd = CreateTemp(target, mode & 07777, temp);
    if (fd < 0) {
        error =
            path + ": cannot create a file in " + FolderOf(target) + ": " + std::strerror(errno);
        return false;
    }
    // Tells a later save that this temporary file is in use, not left over.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // Every failure after creation closes and deletes the temporary file.
    auto fail = [&](const std::string& what) {
        error = path + ": " + what;
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    try {
        FdSink sink(fd);
        write(sink);
        sink.Flush();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // The new file takes the old one's owner and group where we may give them (as root, or a
    // group we belong to): a save must not take a shared notebook away from its owner.
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    // Sets the old mode on the new file, replacing the umask-derived mode it was created with.
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) return fail(std::strerror(errno));
    if (durable && ::fsync(fd) != 0) {
        return fail(std::string("cannot flush to disk: ") + std::strerror(errno));
    }
    // A second descriptor keeps the lock while close() reports a late write error.
    int guard = ::dup(fd);
    if (::close(fd) != 0) {
        error = path + ": " + std::strerror(errno);
        if (guard >= 0) ::close(guard);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = path + ": cannot replace the file: " + std::strerror(errno);
        if (guard >= 0) ::close(guard);
        ::unlink(temp.c_str());
        return false;
    }
    // Runs after the rename, so this save's own file is already in place.
    RemoveStaleTemps(target, temp);
    if (guard >= 0) ::close(guard);
    if (!durable) return true;
    // Make the rename itself durable.
    int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Both times are nanoseconds since the epoch, built from seconds and the nanosecond part.
std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    constexpr std::int64_t kNs = 1'000'000'000;
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size),
                     st.st_mtim.tv_sec * kNs + st.st_mtim.tv_nsec,
                     st.st_ctim.tv_sec * kNs + st.st_ctim.tv_nsec};
}

}  // namespace tessely
