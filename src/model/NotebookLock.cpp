/*
 * Takes and releases an exclusive advisory flock on a lock file named after the notebook's
 * resolved path. Acquire opens or creates that file, polls flock without blocking until it
 * succeeds or the wait runs out, and keeps the descriptor only on success; Release closes it,
 * which drops the lock. A move hands the descriptor and path over and leaves the source holding
 * nothing.
 */
#include "model/NotebookLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "model/FileUtil.h"

namespace tessely {

NotebookLock::NotebookLock(NotebookLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {
    // A moved-from string's contents are unspecified; clearing it keeps the source's NotebookPath
    // empty as Held is false.
    other.m_path.clear();
}

NotebookLock& NotebookLock::operator=(NotebookLock&& other) noexcept {
    if (this != &other) {
        // This object's own lock is dropped first, or its descriptor would leak when overwritten.
        Release();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

NotebookLock::Result NotebookLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                           std::string& error) {
    Release();
    std::string lockPath = LockFileOf(path);
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file made by another user may be readable only; flock needs no write access.
    if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot make the lock file " + lockPath + ": " + std::strerror(errno);
        return Result::kFailed;
    }
    // Polling rather than a blocking flock: a blocked call cannot be given a deadline
    // without signals, and a writer holds the lock for a fraction of a second.
    auto deadline = std::chrono::steady_clock::now() + wait;
    // The pause doubles after each busy try and is capped at 50 ms: 2, 4, 8, 16, 32, 50, 50 and so
    // on.
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        // A signal retries at once without sleeping; the deadline still applies on the next busy
        // result.
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            error = path + ": cannot lock " + lockPath + ": " + std::strerror(errno);
            ::close(fd);
            return Result::kFailed;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            error = path + ": the notebook is in use by another Tessely program";
            ::close(fd);
            return Result::kBusy;
        }
        // The sleep is cut to the time left, so the wait never runs past the deadline.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    m_fd = fd;
    m_path = path;
    return Result::kTaken;
}

std::string NotebookLock::LockFileOf(const std::string& notebookPath) {
    std::string target, error;
    // When the final link cannot be resolved, the lock goes beside the path as given.
    if (!ResolveFinalLink(notebookPath, target, error)) return notebookPath + ".lock";
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole target is the name.
    const std::string name = target.substr(slash + 1);
    // realpath resolves only the folder; the file name is kept as the link led to it. The result
    // comes from malloc, hence std::free.
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return target + ".lock";
    std::string lock = real;
    std::free(real);
    // realpath of the root folder is "/", which already ends in a slash.
    if (lock.back() != '/') lock += '/';
    return lock + name + ".lock";
}

void NotebookLock::Release() {
    if (m_fd < 0) return;
    // Closing drops the flock; the file stays for the next writer.
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

}  // namespace tessely
