/*
 * Implements the byte sources and sinks: a reader over memory the caller holds, a descriptor
 * reader that accepts only regular files, and a descriptor writer that batches small writes.
 */
#include "model/ByteIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/ArchiveError.h"

namespace tessely {

std::size_t MemorySource::Read(char* dst, std::size_t n) {
    std::size_t count = std::min(n, m_bytes.size() - m_pos);
    if (count) std::memcpy(dst, m_bytes.data() + m_pos, count);
    m_pos += count;
    return count;
}

namespace {
const char* KindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}
}  // namespace

FileSource::~FileSource() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FileSource::Open(const std::string& path) {
    m_path = path;
    // Without O_NONBLOCK opening a FIFO waits for a writer, and a device may do anything.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    // Failures from here on leave m_fd open; the destructor closes it.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    // Only regular files pass this check; after it the descriptor is set back to blocking mode so
    // reads wait for data as usual.
    if (!S_ISREG(st.st_mode)) {
        m_error = std::string("not a regular file but ") + KindOfFile(st.st_mode);
        return false;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_size = static_cast<std::uint64_t>(st.st_size);
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

// Loops over short reads and EINTR, so fewer than n bytes come back only at the end of the file.
std::size_t FileSource::Read(char* dst, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::read(m_fd, dst + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError(m_path + ": " + std::strerror(errno));
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

namespace {
constexpr std::size_t kSinkBuffer = 256 * 1024;
}

// Writes that fit in the 256 KiB buffer are held. Otherwise the buffer is flushed, and the new
// bytes go straight out if they are 256 KiB or more, or else start a new buffer. With 200 KiB
// held, a 100 KiB write flushes the 200 and holds the 100.
void FdSink::Write(const char* src, std::size_t n) {
    if (m_buffer.size() + n <= kSinkBuffer) {
        m_buffer.insert(m_buffer.end(), src, src + n);
        return;
    }
    Flush();
    if (n >= kSinkBuffer) {
        WriteAll(src, n);
    } else {
        m_buffer.assign(src, src + n);
    }
}

// Held bytes reach the descriptor only here or when a write overflows the buffer; the destructor
// does not flush.
void FdSink::Flush() {
    if (!m_buffer.empty()) {
        WriteAll(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
}

// write may take fewer bytes than asked, so the loop resumes after the last byte taken.
void FdSink::WriteAll(const char* src, std::size_t n) {
    while (n > 0) {
        ssize_t put = ::write(m_fd, src, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw IoError(std::strerror(errno));
        }
        src += put;
        n -= static_cast<std::size_t>(put);
    }
}

}  // namespace tessely
