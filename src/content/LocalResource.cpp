#include "content/LocalResource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "content/AsciiText.h"
#include "content/Url.h"

namespace tessely {

namespace {

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

bool Inside(const std::string& folder, const std::string& path) {
    if (folder == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Opens folder/relative one name at a time, following no link on the way: a folder of the
// path swapped for a link after the checks cannot lead the open out of folder. -1 when any
// step fails.
int OpenBeneath(const std::string& folder, const std::string& relative) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t from = 0;
    while (dir >= 0) {
        const std::size_t slash = relative.find('/', from);
        const bool last = slash == std::string::npos;
        const std::string name = relative.substr(from, last ? std::string::npos : slash - from);
        // O_NONBLOCK: should the file be swapped for a FIFO, the open does not wait.
        const int next =
            ::openat(dir, name.c_str(),
                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (last ? O_NONBLOCK : O_DIRECTORY));
        ::close(dir);
        if (last) return next;
        dir = next;
        from = slash + 1;
    }
    return -1;
}

}  // namespace

std::string PageFolder(const std::string& pagePath) {
    const std::size_t slash = pagePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : pagePath.substr(0, slash);
    return RealPath(folder);
}

LocalRead ReadResourceUnder(const std::string& folder, const std::string& location,
                            std::vector<char>& data, std::uint64_t maxBytes) {
    data.clear();
    if (folder.empty() || location.empty()) return LocalRead::kRefused;
    std::string path = location;
    if (StartsWithNoCase(location, "file:")) {
        path = FileUrlToPath(location);  // empty for a file on another host
    } else if (Url url; ParseUrl(location, url)) {
        return LocalRead::kRefused;  // a web address: a local page's resources stay local
    }
    if (path.empty()) return LocalRead::kRefused;
    const std::string real = RealPath(path);
    if (real.empty() || !Inside(folder, real)) return LocalRead::kRefused;
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return LocalRead::kRefused;
    // Should the file or a folder on its way be swapped for a link or a FIFO after the
    // checks, the open neither leaves the folder nor waits; fstat checks again.
    const int fd = OpenBeneath(folder, real.substr(folder == "/" ? 1 : folder.size() + 1));
    if (fd < 0) return LocalRead::kRefused;
    LocalRead result = LocalRead::kRefused;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size > maxBytes) {
            result = LocalRead::kTooLarge;
        } else {
            data.resize(size);
            std::size_t got = 0;
            while (got < data.size()) {
                const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            data.resize(got);
            result = LocalRead::kOk;
        }
    }
    ::close(fd);
    if (result != LocalRead::kOk) data.clear();
    return result;
}

}  // namespace tessely
