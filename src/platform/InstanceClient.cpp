/*
 * Delivers one encoded InstanceMessage line over a non-blocking Unix stream socket and turns the
 * reply into an Outcome with a text for the user. Send resolves the socket path, encodes the
 * message and builds the address, then opens a socket owned by FileDescriptor. Exchange runs three
 * steps in order on it: connect, write the whole line, read one answer line. All three share a
 * single deadline fixed when the Exchange is built, and each blocking wait goes through WaitFor,
 * which recomputes the time left after every signal.
 */
#include "platform/InstanceClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/InstanceSocket.h"

namespace tessely {

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = InstanceClient::Outcome;
using Result = InstanceClient::Result;

// How long a connection refused for a full queue waits before it tries again.
constexpr int kBusyRetryMs = 10;
// Longer answers are not ours: "ok\n" and "error\n" are all an instance says.
constexpr std::size_t kMaxAnswerBytes = 64;

// Owns the socket so that every return from Send closes it; copying is deleted so that no two
// owners close the same number.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Milliseconds to the deadline, rounded up, never below zero.
int Remaining(Clock::time_point deadline) {
    // Rounding up keeps 0.3 ms left as 1 ms rather than 0, which would give up early. Clamping
    // keeps a deadline already past at 0, so poll returns at once and never gets a negative,
    // unbounded wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Waits until fd has one of events (or an error) or the deadline passes. A signal only
// shortens one wait: the time left is worked out afresh each time. Returns the events seen,
// 0 on time-out, -1 when poll fails.
int WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, Remaining(deadline));
        // revents may also carry POLLERR or POLLHUP without their being asked for; callers let the
        // next socket call report those.
        if (ready > 0) return entry.revents;
        if (ready == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

Result Make(Outcome outcome, std::string error) { return {outcome, std::move(error)}; }

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

class Exchange {
public:
    // The deadline is fixed here, once, so connect, write and read share one budget: with
    // timeoutMs 500 and a connect that takes 300 ms, the write and the read together get the
    // remaining 200 ms.
    Exchange(const std::string& path, int timeoutMs, int fd)
        : m_path(path),
          m_timeoutMs(timeoutMs),
          m_deadline(Clock::now() + std::chrono::milliseconds(timeoutMs)),
          m_fd(fd) {}

    // Connect and Write return an empty optional on success, so the first step that fails ends the
    // exchange with its own Result.
    Result Run(const sockaddr_un& address, const std::string& line) {
        if (std::optional<Result> failed = Connect(address)) return *failed;
        if (std::optional<Result> failed = Write(line)) return *failed;
        return ReadAnswer();
    }

private:
    Result TimedOut(const char* what) const {
        return Make(Outcome::NoAnswer, "the instance at " + m_path + " " + what + " within " +
                                           std::to_string(m_timeoutMs) + " ms");
    }
    Result Closed() const {
        return Make(Outcome::NoAnswer,
                    "the instance at " + m_path + " closed the connection without answering");
    }

    std::optional<Result> Connect(const sockaddr_un& address) {
        const auto* raw = reinterpret_cast<const sockaddr*>(&address);
        for (;;) {
            // EISCONN shows up when a connect interrupted by a signal has already finished in the
            // meantime, so it counts as connected.
            if (::connect(m_fd, raw, sizeof address) == 0 || errno == EISCONN) return {};
            // Saved because the poll and getsockopt calls below overwrite errno.
            int failure = errno;
            if (failure == EINTR) continue;
            if (failure == EAGAIN) {
                // The instance's queue of new connections is full: it is busy, not gone.
                if (Remaining(m_deadline) == 0) return TimedOut("took no connection");
                ::poll(nullptr, 0, std::min(kBusyRetryMs, Remaining(m_deadline)));
                continue;
            }
            // A non-blocking connect still under way: once the socket turns writable, SO_ERROR
            // holds the connect's result, 0 when it succeeded.
            if (failure == EINPROGRESS || failure == EALREADY) {
                const int ready = WaitFor(m_fd, POLLOUT, m_deadline);
                if (ready == 0) return TimedOut("took no connection");
                socklen_t length = sizeof failure;
                // When poll or getsockopt itself fails, its errno stands in as the reason.
                if (ready < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) {
                    failure = errno;
                }
                if (failure == 0) return {};
            }
            // errno is restored because Errno() formats it and the calls above may have changed
            // it.
            errno = failure;
            // ENOENT means there is no socket file, ECONNREFUSED a file that nobody listens on;
            // both mean no instance rather than a fault.
            if (failure == ENOENT || failure == ECONNREFUSED) {
                return Make(Outcome::NoInstance, Errno("no instance is running (" + m_path + ")"));
            }
            return Make(Outcome::Failed, Errno("cannot connect to " + m_path));
        }
    }

    // Loops until every byte is sent, since a stream send may take only part of the line.
    std::optional<Result> Write(const std::string& line) {
        std::size_t sent = 0;
        while (sent < line.size()) {
            // MSG_NOSIGNAL: an instance that closes on us must not end this process.
            const ssize_t n = ::send(m_fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // The socket buffer is full: wait for room until the deadline, then send the rest.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const int ready = WaitFor(m_fd, POLLOUT, m_deadline);
                if (ready == 0) return TimedOut("took no message");
                if (ready < 0) return Make(Outcome::Failed, Errno("cannot wait for " + m_path));
                continue;  // on an error the next send says which
            }
            // The instance went away mid-message; with MSG_NOSIGNAL this arrives as EPIPE instead
            // of a signal.
            if (errno == EPIPE || errno == ECONNRESET) return Closed();
            return Make(Outcome::Failed, Errno("cannot send to " + m_path));
        }
        return {};
    }

    // Reads until a newline arrives. Once more than kMaxAnswerBytes are gathered without one, the
    // loop stops, and because end is then npos the whole text is compared below and ends as
    // Failed.
    Result ReadAnswer() {
        std::string answer;
        std::size_t end;
        while ((end = answer.find('\n')) == std::string::npos) {
            if (answer.size() > kMaxAnswerBytes) break;
            char buffer[kMaxAnswerBytes];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                answer.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // Zero bytes from recv is an orderly close before any full answer line.
            if (n == 0) return Closed();
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const int ready = WaitFor(m_fd, POLLIN, m_deadline);
                if (ready == 0) return TimedOut("gave no answer");
                if (ready < 0) return Make(Outcome::Failed, Errno("cannot wait for " + m_path));
                continue;
            }
            if (errno == ECONNRESET) return Closed();
            return Make(Outcome::Failed, Errno("cannot read from " + m_path));
        }
        // Only the text before the first newline counts, so "ok\nmore" is still Accepted.
        const std::string_view first = std::string_view(answer).substr(0, end);
        if (first == "ok") return Make(Outcome::Accepted, {});
        if (first == "error") {
            return Make(Outcome::Refused, "the instance at " + m_path + " refused the message");
        }
        // Also the result of an overlong answer, or of one that is neither "ok" nor "error".
        return Make(Outcome::Failed,
                    "the program at " + m_path + " did not answer as Tessely does");
    }

    std::string m_path;
    int m_timeoutMs;
    Clock::time_point m_deadline;
    int m_fd;
};

}  // namespace

Result InstanceClient::Send(const InstanceMessage& message, int timeoutMs) {
    std::string error;
    const std::string path = InstanceSocket::DefaultSocketPath(&error);
    // An empty path means DefaultSocketPath could not form one and has filled error.
    if (path.empty()) return Make(Outcome::Failed, error);
    return Send(message, timeoutMs, path);
}

Result InstanceClient::Send(const InstanceMessage& message, int timeoutMs,
                            const std::string& socketPath) {
    // A negative time-out acts as zero: every wait then returns at once, and only steps that
    // finish immediately succeed.
    timeoutMs = std::max(timeoutMs, 0);
    const std::string line = message.Encode();
    // Encode gives an empty string when the line would be too long or a text is not valid UTF-8.
    if (line.empty()) {
        return Make(Outcome::Failed, "the message is too long or holds text that is not UTF-8");
    }
    sockaddr_un address{};
    std::string error;
    if (!InstanceSocket::MakeAddress(socketPath, address, &error)) {
        return Make(Outcome::Failed, error);
    }
    // Non-blocking throughout: a blocking connect would wait for ever on an instance whose
    // queue is full.
    const FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0) return Make(Outcome::Failed, Errno("cannot create a socket"));
    // The Exchange only borrows the descriptor's number; fd still closes it when Send returns.
    return Exchange(socketPath, timeoutMs, fd.Get()).Run(address, line);
}

}  // namespace tessely
