#include "model/FileUtil.h"

#include <fcntl.h>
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
    data.clear();
    FileSource source;
    if (!source.Open(path)) {
        error = path + ": " + source.ErrorText();
        return false;
    }
    if (source.Size() > maxBytes) {
        error = path + ": the file is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    try {
        data.resize(source.Size());
        data.resize(source.Read(data.data(), data.size()));
    } catch (const std::exception& e) {
        data.clear();
        error = e.what();
        return false;
    }
    return true;
}

namespace {
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

constexpr char kTempMarker[] = ".tmp-";
constexpr std::size_t kTempSuffixLength = 6;
constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Creates "target.tmp-XXXXXX" with mode less the umask, as open() applies it; mkstemp
// would make it 0600 whatever the umask says.
int CreateTemp(const std::string& target, unsigned mode, std::string& temp) {
    std::random_device random;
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
}  // namespace

bool ResolveFinalLink(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            error = path + ": cannot read the link " + target;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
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
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        error = path + ": is a folder";
        return false;
    }
    std::string temp;
    int fd = CreateTemp(target, mode & 07777, temp);
    if (fd < 0) {
        error =
            path + ": cannot create a file in " + FolderOf(target) + ": " + std::strerror(errno);
        return false;
    }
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
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) return fail(std::strerror(errno));
    if (durable && ::fsync(fd) != 0) {
        return fail(std::string("cannot flush to disk: ") + std::strerror(errno));
    }
    if (::close(fd) != 0) {
        error = path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = path + ": cannot replace the file: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (!durable) return true;
    // Make the rename itself durable.
    int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace tessely
