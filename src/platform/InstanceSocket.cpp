/*
 * Works out where the single running instance listens and makes sure that place is private.
 * DefaultSocketPath uses the user's runtime folder when lstat shows it is a private folder of this
 * user. Otherwise it creates or tightens /tmp/tessely-<uid> through EnsurePrivateFolder. It then
 * appends SocketName and calls MakeAddress only to refuse a path too long for an AF_UNIX address.
 * SocketName hashes the cleaned absolute form of $TESSELY_HOME with a local SHA-1, so "data/" and
 * "./data" seen from the same working folder yield the same name. Errors travel back as text
 * through the optional error pointer.
 */
#include "platform/InstanceSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace tessely {

namespace {

// Reads errno at the moment it is called, so it must be evaluated before any other call can
// overwrite errno; as an argument of Fail it is.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Always returns false, so callers can write return Fail(error, ...) in one step; error may be
// null.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// A folder of ours that nobody else may enter, as $XDG_RUNTIME_DIR must be.
bool IsOwnPrivateFolder(const char* path) {
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test and the
    // /tmp fallback is used instead.
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// The absolute form of path without ".", "..", doubled or trailing slashes, worked out on the
// text alone (the folder need not exist yet). ".." above the root stays, as the first versions
// of the rule left it.
std::string CleanAbsolutePath(const std::string& path) {
    std::string absolute = path;
    // A relative path is joined to the working folder; getcwd is retried with a doubled buffer for
    // as long as it reports ERANGE.
    if (absolute.empty() || absolute.front() != '/') {
        std::vector<char> buffer(4096);
        while (::getcwd(buffer.data(), buffer.size()) == nullptr && errno == ERANGE) {
            buffer.resize(buffer.size() * 2);
        }
        absolute = std::string(buffer.data()) + "/" + path;
    }
    std::vector<std::string_view> parts;
    const std::string_view text = absolute;
    // Using <= lets the loop visit the empty piece after a trailing slash; start then passes
    // text.size() and the loop ends.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        // Each ".." drops the last kept name; at the root, or after a kept "..", it is kept
        // itself, so "/../a" stays "/../a". Example: "a/./b//../c" with working folder /home/u
        // gives /home/u/a/c.
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string clean;
    for (const std::string_view part : parts) {
        clean += '/';
        clean += part;
    }
    // Nothing left, as for "/" or "/a/..", means the root.
    return clean.empty() ? "/" : clean;
}

// SHA-1 (FIPS 180-4): only to tell data folders apart in a socket name, not for security.
std::array<std::uint8_t, 20> Sha1(std::string_view data) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto rotate = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    // Padding is a 0x80 byte, then zeros until the length is 56 modulo 64, then the bit length as
    // 8 big-endian bytes; a 3-byte input thus fills exactly one 64-byte block.
    std::string message(data);
    const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    message += static_cast<char>(0x80);
    while (message.size() % 64 != 56) message += '\0';
    for (int shift = 56; shift >= 0; shift -= 8) message += static_cast<char>(bits >> shift);
    for (std::size_t block = 0; block < message.size(); block += 64) {
        std::uint32_t w[80];
        // Each block is read as sixteen big-endian words, which are then expanded to eighty.
        for (int i = 0; i < 16; ++i) {
            w[i] = 0;
            for (int j = 0; j < 4; ++j) {
                w[i] = (w[i] << 8) | static_cast<std::uint8_t>(message[block + 4 * i + j]);
            }
        }
        for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f = 0;
            std::uint32_t k = 0;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t next = rotate(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotate(b, 30);
            b = a;
            a = next;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<std::uint8_t, 20> digest{};
    // The digest is the five state words written out big-endian.
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

}  // namespace

std::string InstanceSocket::SocketName() {
    // The effective user id keeps users apart, including in the shared /tmp fallback.
    std::string name = "tessely-" + std::to_string(::geteuid());
    const char* home = std::getenv("TESSELY_HOME");
    // An empty $TESSELY_HOME counts as unset and leaves the plain name.
    if (home && *home) {
        // Only the first 4 digest bytes are used, as 8 lowercase hex digits; a byte 0xA7 gives
        // "a7".
        const std::array<std::uint8_t, 20> digest = Sha1(CleanAbsolutePath(home));
        constexpr char kHex[] = "0123456789abcdef";
        name += '-';
        for (int i = 0; i < 4; ++i) {
            name += kHex[digest[i] >> 4];
            name += kHex[digest[i] & 0xF];
        }
    }
    return name;
}

std::string InstanceSocket::DefaultSocketPath(std::string* error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    // The runtime folder is used only when it is set, not empty, a real folder of this user and
    // closed to group and others.
    if (runtime && *runtime && IsOwnPrivateFolder(runtime)) {
        folder = runtime;
    } else {
        folder = "/tmp/tessely-" + std::to_string(::geteuid());
        if (!EnsurePrivateFolder(folder, error)) return {};
    }
    std::string path = folder + "/" + SocketName();
    sockaddr_un address{};
    // The address itself is discarded; this only refuses a path that would not fit, so the caller
    // learns of it before using the path.
    if (!MakeAddress(path, address, error)) return {};
    return path;
}

bool InstanceSocket::EnsurePrivateFolder(const std::string& path, std::string* error) {
    // EEXIST is accepted because owner and mode are checked below; a new folder gets 0700,
    // narrowed further by the umask.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return Fail(error, Errno("cannot create " + path));
    }
    // Open without following a link, then check and tighten what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fail(error, Errno(path + " is not a folder"));
    struct stat st {};
    // Checking and tightening through the descriptor acts on the folder that was opened, even if
    // the name is replaced meanwhile; an existing folder of this user with group or other bits set
    // is narrowed to 0700.
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    // Fail returns false, so any failed fstat, ownership or fchmod step ends in false.
    return ok || Fail(error, path + " belongs to someone else");
}

bool InstanceSocket::MakeAddress(const std::string& path, sockaddr_un& address,
                                 std::string* error) {
    if (path.empty()) return Fail(error, "no socket path");
    // A NUL inside the path would end the address early.
    if (path.find('\0') != std::string::npos) return Fail(error, "the socket path holds NUL");
    if (path.size() > kMaxPathBytes) {
        return Fail(error, "the socket path " + path + " is longer than the " +
                               std::to_string(kMaxPathBytes) + " bytes a socket address holds");
    }
    // Zeroing first leaves at least one NUL after the copied path, because the path is at most
    // sizeof(sun_path) minus one bytes long.
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

}  // namespace tessely
