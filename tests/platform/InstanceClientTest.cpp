/*
 * Runs InstanceClient::Send against a FakeInstance, a local socket server in a fresh temporary
 * folder. The server accepts one connection on its own thread and then acts as a Behaviour value
 * says. Each case checks which Outcome the client reports, that the error text is empty only on
 * Accepted and otherwise names the cause, and, on success, that the server received exactly the
 * encoded message. Further tests cover a socket file nobody listens on, a listener whose queue is
 * full, the time-out, signals that interrupt system calls, and messages or paths refused before
 * any connection is made.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/InstanceClient.h"
#include "platform/InstanceSocket.h"

using tessely::InstanceClient;
using tessely::InstanceMessage;
using tessely::InstanceSocket;
using Outcome = InstanceClient::Outcome;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// What the stand-in for the instance does with one connection.
enum class Behaviour {
    // Reads a line, then answers "ok\n".
    AnswerOk,
    // Answers "error\n", which the client must report as Refused.
    AnswerError,
    // Answers with a line that is neither "ok" nor "error", here an HTTP status line.
    AnswerOther,
    AnswerInPieces,      // "o", a pause, then "k\n"
    ReadSlowlyThenOk,    // small reads with pauses, so the client's writes come out partial
    CloseWithoutAnswer,  // reads the line, then closes
    CloseAtOnce,         // closes before reading anything
    NeverAnswer,         // reads, then holds the connection open
};

// A POSIX stand-in for the running instance on a socket in a temporary folder. It serves one
// connection on its own thread and stops when the test ends, whatever the client did.
class FakeInstance {
public:
    // If mkdtemp fails, m_path stays empty and no thread is started. With listen false the socket
    // file is bound and its descriptor closed, which leaves a path that refuses connections.
    explicit FakeInstance(Behaviour behaviour, bool listen = true) : m_behaviour(behaviour) {
        std::string pattern = (fs::temp_directory_path() / "tessely-client-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed.
        if (!::mkdtemp(pattern.data())) return;
        m_dir = pattern;
        m_path = (m_dir / "s").string();
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        // Uses the same MakeAddress as the client, so both sides form the socket address the same
        // way.
        InstanceSocket::MakeAddress(m_path, address);
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (!listen) {
            // What a killed instance leaves behind: the socket file, nobody listening.
            ::close(m_listener);
            m_listener = -1;
            return;
        }
        ::listen(m_listener, 4);
        // The thread starts last, after every member that Serve reads has been set.
        m_thread = std::thread([this] { Serve(); });
    }
    // Setting m_stop ends every Wait and the NeverAnswer loop, so join returns even when the
    // client never connected or never hung up. Removing the folder also removes the socket file.
    ~FakeInstance() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listener >= 0) ::close(m_listener);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    FakeInstance(const FakeInstance&) = delete;
    FakeInstance& operator=(const FakeInstance&) = delete;

    const std::string& Path() const { return m_path; }
    int Listener() const { return m_listener; }
    // The bytes the one client sent, once the connection is over.
    std::string Received() {
        // Joining first ensures that the serving thread has finished writing m_received.
        if (m_thread.joinable()) m_thread.join();
        return m_received;
    }

private:
    // Waits for fd up to a pause, or until the test ends.
    bool Wait(int fd, short events) {
        // Polls in 20 ms slices, so a stop request is noticed within about that time. A poll that
        // fails, for example with EINTR, simply retries.
        while (!m_stop) {
            pollfd entry{fd, events, 0};
            if (::poll(&entry, 1, 20) > 0) return true;
        }
        return false;
    }

    void Serve() {
        // Only one connection is ever accepted; any further client would wait in the backlog.
        if (!Wait(m_listener, POLLIN)) return;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        // CloseAtOnce skips reading, so the client's pending write meets a closed peer.
        if (m_behaviour != Behaviour::CloseAtOnce) ReadLine(fd);
        switch (m_behaviour) {
            case Behaviour::AnswerOk:
            case Behaviour::ReadSlowlyThenOk: Write(fd, "ok\n"); break;
            case Behaviour::AnswerError: Write(fd, "error\n"); break;
            case Behaviour::AnswerOther: Write(fd, "HTTP/1.1 400 Bad Request\r\n"); break;
            case Behaviour::AnswerInPieces:
                Write(fd, "o");
                std::this_thread::sleep_for(100ms);
                Write(fd, "k\n");
                break;
            case Behaviour::NeverAnswer:
                while (!m_stop) std::this_thread::sleep_for(10ms);
                break;
            case Behaviour::CloseWithoutAnswer:
            case Behaviour::CloseAtOnce: break;
        }
        // Let the client read an answer before the connection goes.
        if (m_behaviour != Behaviour::CloseAtOnce && m_behaviour != Behaviour::CloseWithoutAnswer) {
            // Returns when the client hangs up (POLLRDHUP) or when the test ends. For NeverAnswer,
            // m_stop is already set by then, so this returns at once.
            Wait(fd, POLLRDHUP);
        }
        ::close(fd);
    }

    void ReadLine(int fd) {
        // In slow mode each recv takes at most 4096 bytes and then sleeps 1 ms, so a
        // multi-megabyte message drains slowly and fills the client's send buffer.
        const bool slow = m_behaviour == Behaviour::ReadSlowlyThenOk;
        char buffer[64 * 1024];
        // Stops at the first line feed, at end of stream or on an error (recv returning 0 or
        // less), or when the test ends. Bytes after the line feed in the same read are kept in
        // m_received as well.
        while (m_received.find('\n') == std::string::npos && Wait(fd, POLLIN)) {
            const ssize_t n = ::recv(fd, buffer, slow ? 4096 : sizeof buffer, 0);
            if (n <= 0) return;
            m_received.append(buffer, static_cast<std::size_t>(n));
            if (slow) std::this_thread::sleep_for(1ms);
        }
    }

    // MSG_NOSIGNAL keeps a send to a client that has already closed from raising SIGPIPE in the
    // test process.
    static void Write(int fd, const std::string& text) {
        (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

    Behaviour m_behaviour;
    fs::path m_dir;
    std::string m_path;
    int m_listener = -1;
    // Set by the destructor and read by the serving thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Written only by the serving thread and read only after join.
    std::string m_received;
};

// The 3 MiB of 'h' characters go in as the html argument.
InstanceMessage Big() {
    // Far more than a socket buffer holds, so the writes come out partial.
    return InstanceMessage::MakeAddSelectFromIE("https://e.org/", "Big",
                                                std::string(3 * 1024 * 1024, 'h'));
}

// One row of TellsTheOutcomesApart: the server's behaviour, the message sent, the outcome expected
// and a fragment the error must contain.
struct OutcomeCase {
    const char* name;
    Behaviour behaviour;
    InstanceMessage message;
    Outcome outcome;
    const char* says;  // part of the error text
};

TEST(InstanceClientTest, TellsTheOutcomesApart) {
    const InstanceMessage show = InstanceMessage::MakeShow();
    // An empty says fragment always matches, because find("") returns 0.
    const OutcomeCase cases[] = {
        {"accepted", Behaviour::AnswerOk, InstanceMessage::MakeOpen({"/a.tsl"}), Outcome::Accepted,
         ""},
        {"refused", Behaviour::AnswerError, show, Outcome::Refused, "refused"},
        {"answer in pieces", Behaviour::AnswerInPieces, show, Outcome::Accepted, ""},
        {"large message read slowly", Behaviour::ReadSlowlyThenOk, Big(), Outcome::Accepted, ""},
        {"closed without answer", Behaviour::CloseWithoutAnswer, show, Outcome::NoAnswer,
         "closed the connection"},
        // The client writes into a closed connection: no SIGPIPE may end the process.
        {"closed while the message is written", Behaviour::CloseAtOnce, Big(), Outcome::NoAnswer,
         "closed the connection"},
        {"something else answers", Behaviour::AnswerOther, show, Outcome::Failed,
         "did not answer as Tessely does"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server per case, so each case gets its own socket path and its own single
        // connection.
        FakeInstance instance(c.behaviour);
        const InstanceClient::Result result =
            InstanceClient::Send(c.message, 20000, instance.Path());
        EXPECT_EQ(result.outcome, c.outcome) << result.error;
        EXPECT_EQ(result.error.empty(), c.outcome == Outcome::Accepted) << result.error;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        if (c.outcome == Outcome::Accepted) {
            // Compares the whole byte stream, so a partial or repeated write would show up here.
            EXPECT_EQ(instance.Received(), c.message.Encode());
        }
    }
}

TEST(InstanceClientTest, NoInstanceWhenNothingListens) {
    // With listen false the path exists as a socket file but nothing accepts on it; the second
    // path does not exist at all. Both must count as NoInstance, with the path named in the error.
    FakeInstance stale(Behaviour::AnswerOk, false);
    for (const std::string& path : {stale.Path(), stale.Path() + "-missing"}) {
        SCOPED_TRACE(path);
        const InstanceClient::Result result =
            InstanceClient::Send(InstanceMessage::MakeShow(), 20000, path);
        EXPECT_EQ(result.outcome, Outcome::NoInstance);
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    }
}

TEST(InstanceClientTest, SilentOrBusyInstanceCostsNoMoreThanTheTimeOut) {
    FakeInstance silent(Behaviour::NeverAnswer);
    // A busy one: its queue of connections is full and nobody accepts them.
    FakeInstance busy(Behaviour::NeverAnswer, false);
    // The busy server is a second listener at busy.Path() plus "q", in the same temporary folder,
    // so the FakeInstance destructor removes its socket file too.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    ASSERT_TRUE(InstanceSocket::MakeAddress(busy.Path() + "q", address));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A backlog of 0 keeps the queue as short as the kernel allows. Non-blocking connects then
    // fail with EAGAIN once the queue is full, and the loop stops there.
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> queued;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // The descriptor that failed to connect is stored as well, so the final loop closes it.
        queued.push_back(fd);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ASSERT_EQ(errno, EAGAIN);
            break;
        }
    }

    for (const std::string& path : {silent.Path(), busy.Path() + "q"}) {
        SCOPED_TRACE(path);
        // The timing brackets the call: at least 290 ms shows the client waited out the 300 ms,
        // and under 3 s shows it did not wait much longer.
        const auto start = std::chrono::steady_clock::now();
        const InstanceClient::Result result =
            InstanceClient::Send(InstanceMessage::MakeShow(), 300, path);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.outcome, Outcome::NoAnswer);
        EXPECT_NE(result.error.find("within 300 ms"), std::string::npos) << result.error;
        EXPECT_GE(took, 290ms);
        EXPECT_LT(took, 3s);
    }
    // Closing the queued clients and the listener ends the busy case; the silent server stops in
    // its destructor.
    for (const int fd : queued) ::close(fd);
    ::close(listener);
}

TEST(InstanceClientTest, SignalsDoNotCutTheExchangeShort) {
    // A handler without SA_RESTART: every blocking call in the client sees EINTR.
    struct sigaction action {};
    struct sigaction old {};
    // A captureless lambda converts to the plain function pointer sa_handler needs. sa_flags stays
    // 0 from the value initialisation, so SA_RESTART is off.
    action.sa_handler = [](int) {};
    ::sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);

    // AnswerInPieces adds a 100 ms pause in the middle of the answer, so the signals can also
    // interrupt the client's reading, not only its writes of the big message.
    FakeInstance instance(Behaviour::AnswerInPieces);
    const InstanceMessage message = Big();
    std::atomic<bool> done{false};
    InstanceClient::Result result;
    std::thread client([&] {
        result = InstanceClient::Send(message, 20000, instance.Path());
        done = true;
    });
    // Signals go to the client thread alone, every 200 microseconds, until Send returns, so its
    // blocking calls are likely to be interrupted many times.
    while (!done) {
        ::pthread_kill(client.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(200us);
    }
    client.join();
    ::sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(result.outcome, Outcome::Accepted) << result.error;
    EXPECT_EQ(instance.Received(), message.Encode());
}

TEST(InstanceClientTest, UnusableMessageOrPathFailsBeforeConnecting) {
    FakeInstance instance(Behaviour::AnswerOk);
    const InstanceClient::Result notUtf8 = InstanceClient::Send(
        InstanceMessage::MakeAddNotesFromFiles({"/caf\xE9"}), 20000, instance.Path());
    EXPECT_EQ(notUtf8.outcome, Outcome::Failed);
    EXPECT_NE(notUtf8.error.find("UTF-8"), std::string::npos) << notUtf8.error;

    // kMaxPathBytes characters after "/tmp/" make the path longer than kMaxPathBytes, so it cannot
    // fit in a socket address.
    const std::string tooLong = "/tmp/" + std::string(InstanceSocket::kMaxPathBytes, 's');
    const InstanceClient::Result longPath =
        InstanceClient::Send(InstanceMessage::MakeShow(), 20000, tooLong);
    EXPECT_EQ(longPath.outcome, Outcome::Failed);
    EXPECT_NE(longPath.error.find("bytes a socket address holds"), std::string::npos);
}

}  // namespace
