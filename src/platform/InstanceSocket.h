#pragma once
// Where the running instance listens, agreed on by the instance and every program that talks
// to it (a second start, tessely-cli, the native-messaging host).
//
// The socket is "tessely-<uid>" in $XDG_RUNTIME_DIR, or in a private folder /tmp/tessely-<uid>
// when that is unset or others may enter it. With $TESSELY_HOME set the name gains "-" and the
// first 8 hex digits of the SHA-1 of that folder's absolute, cleaned path, so a separate data
// folder (tests, a second profile) gets its own instance.

#include <sys/un.h>

#include <cstddef>
#include <string>

namespace tessely {

class InstanceSocket {
public:
    // Longest path an AF_UNIX address holds, with room for its terminating NUL.
    static constexpr std::size_t kMaxPathBytes = sizeof(sockaddr_un::sun_path) - 1;

    // The socket of this user's instance; creates the private fallback folder when needed.
    // Empty, with error set when given, when no safe place exists or the path would be too
    // long for a socket address.
    static std::string DefaultSocketPath(std::string* error = nullptr);
    // The file name of the socket: "tessely-<uid>", with the data folder's hash when
    // $TESSELY_HOME is set.
    static std::string SocketName();
    // Makes sure path is a folder of this user that nobody else may enter (mode 0700); refuses a
    // symbolic link or a folder of another user.
    static bool EnsurePrivateFolder(const std::string& path, std::string* error = nullptr);
    // The address of the socket at path. False, with error set when given, for an empty path,
    // one holding NUL or one over kMaxPathBytes: cutting it short would reach another socket.
    static bool MakeAddress(const std::string& path, sockaddr_un& address,
                            std::string* error = nullptr);
};

}  // namespace tessely
