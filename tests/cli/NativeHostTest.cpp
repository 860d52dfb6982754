// The native-messaging host fed real frames, with a stand-in for the running Tessely on a
// local socket that records every line it is sent.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/NativeFrame.h"
#include "cli/NativeHost.h"
#include "platform/InstanceSocket.h"
#include "support/TempDir.h"

namespace tessely::test {
namespace {

using cli::NativeFrame;
using cli::NativeHost;
using namespace std::chrono_literals;

// Prefixes the body with its length as 4 bytes in host byte order, as memcpy copies it: on a
// little-endian machine "hello" becomes 05 00 00 00 followed by the 5 bytes.
std::string Frame(const std::string& body) {
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &length, 4);
    return bytes + body;
}

// Only the prefix, so a test can claim a length the bytes after it do not match.
std::string Length(std::uint32_t length) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &length, 4);
    return bytes;
}

// Answers "ok" (or "error") to every line on every connection and keeps the lines. Listening
// may wait for a file to appear, as a Tessely that is being started does.
class FakeTessely {
public:
    // With no marker it listens at once; with one, Serve waits until that file exists, so the
    // socket appears only after the fake application has run. answerOk false makes every answer
    // "error".
    FakeTessely(std::string path, bool answerOk = true, std::string startedMarker = {})
        : m_path(std::move(path)),
          m_answer(answerOk ? "ok\n" : "error\n"),
          m_marker(std::move(startedMarker)) {
        if (m_marker.empty()) Listen();
        m_thread = std::thread([this] { Serve(); });
    }
    // Serve checks m_stop between polls of at most 20 ms, so join waits for at most one poll plus
    // any connection being served.
    ~FakeTessely() {
        m_stop = true;
        m_thread.join();
        ::unlink(m_path.c_str());
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    void Listen() {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        InstanceSocket::MakeAddress(m_path, address);
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
    }

    // Waits for the marker (leaving if stopped meanwhile), then serves one connection at a time:
    // each complete line is recorded with its newline and answered at once, so one connection can
    // carry several exchanges; it ends when the peer closes or stays silent for 2 seconds.
    void Serve() {
        while (!m_marker.empty() && ::access(m_marker.c_str(), F_OK) != 0) {
            if (m_stop) return;
            std::this_thread::sleep_for(10ms);
        }
        if (m_listener < 0) Listen();
        const int listener = m_listener;
        while (!m_stop) {
            pollfd entry{listener, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string received;
            char buffer[65536];
            for (;;) {
                // Buffered lines are handled before reading more, so two lines arriving in one
                // recv each get their own answer.
                const std::size_t end = received.find('\n');
                if (end != std::string::npos) {
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_lines.push_back(received.substr(0, end + 1));
                    }
                    received.erase(0, end + 1);
                    (void)!::send(fd, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
                    continue;
                }
                pollfd in{fd, POLLIN, 0};
                if (::poll(&in, 1, 2000) <= 0) break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                received.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
        }
        ::close(listener);
    }

    std::string m_path;
    std::string m_answer;
    std::string m_marker;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::thread m_thread;
};

struct HostRun {
    int code;
    std::vector<std::string> answers;  // the bodies of the answer frames
    std::string rest;                  // bytes that were not whole frames
};

// Runs the host with input on its standard input, as a browser does, with the user's runtime
// folder and data folder in dir so that its socket is the one in SocketPathIn(dir). A copy
// runs, away from the built tessely and with no PATH, so that it never starts the real one.
HostRun RunHost(const TempDir& dir, const std::string& input) {
    // The input file becomes the host's standard input; its output and errors go to files in dir.
    WriteFileBytes(dir.File("in"), input);
    const std::string command = "cd " + dir.Path() + " && cp " + TESSELY_BUILD_DIR +
                                "/tessely-native-host host && XDG_RUNTIME_DIR=" + dir.Path() +
                                "/run TESSELY_HOME=" + dir.Path() +
                                "/home PATH=/nonexistent ./host <in >out 2>err";
    const int status = std::system(command.c_str());
    // A host ended by a signal gets code -1; the output is then cut into frames, each 4 length
    // bytes plus that many body bytes, and anything after the last whole frame stays in rest.
    HostRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, ReadFileBytes(dir.File("out"))};
    while (run.rest.size() >= 4) {
        std::uint32_t length = 0;
        std::memcpy(&length, run.rest.data(), 4);
        // A length larger than what is left means a cut-off frame, which stays in rest rather than
        // being read past the end.
        if (run.rest.size() - 4 < length) break;
        run.answers.push_back(run.rest.substr(4, length));
        run.rest.erase(0, 4 + length);
    }
    return run;
}

// Gives the path the host will compute, by setting the same two variables its command line sets,
// asking DefaultSocketPath, and clearing them again.
std::string SocketPathIn(const TempDir& dir) {
    ::mkdir((dir.Path() + "/run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (dir.Path() + "/run").c_str(), 1);
    ::setenv("TESSELY_HOME", (dir.Path() + "/home").c_str(), 1);
    std::string path = InstanceSocket::DefaultSocketPath();
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("TESSELY_HOME");
    return path;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::string kPage =
    R"({"kind":"AddNoteFromIE","title":"A page","type":0,"url":"https://example.org/a"})";

// Each case runs a fresh host against a fresh FakeTessely: a page sends the page line then
// StartImport, and two frames make two exchanges; a zero length, a length past 64 MiB, a cut-off
// length or body, or a body that is not a request exit 1 with one answer and send nothing, and a
// frame after the bad one is not read, while a refused file: address is answered and the next page
// still taken.
TEST(NativeHostTest, FramesFromTheBrowser) {
    struct Case {
        const char* name;
        std::string input;
        int code;
        std::vector<std::string> answers;  // a part of each answer, in order
        std::vector<std::string> lines;    // what Tessely receives
    };
    const std::string pageLine =
        "{\"kind\":\"AddNoteFromIE\",\"title\":\"A page\",\"type\":0,\"url\":\"https://"
        "example.org/a\"}\n";
    const std::string start = "{\"kind\":\"StartImport\"}\n";
    const std::vector<Case> cases = {
        {"one page", Frame(kPage), 0, {"\"queued\""}, {pageLine, start}},
        {"two pages, one exchange",
         Frame(kPage) + Frame(kPage),
         0,
         {"\"queued\"", "\"queued\""},
         {pageLine, start, pageLine, start}},
        {"zero length", Length(0), 1, {"empty"}, {}},
        {"0xFFFFFFFF", Length(0xFFFFFFFFu) + "{}", 1, {"longer than 64 MiB"}, {}},
        {"truncated length", std::string("\x10\x00", 2), 1, {"ended early"}, {}},
        {"truncated body", Length(500) + kPage, 1, {"ended early"}, {}},
        {"not JSON, then a page never read",
         Frame("hello") + Frame(kPage),
         1,
         {"not a request"},
         {}},
        {"a file: address refused, the next page taken",
         Frame(R"({"kind":"AddNoteFromIE","title":"x","type":0,"url":"file:///etc/passwd"})") +
             Frame(kPage),
         0,
         {"only web addresses", "\"queued\""},
         {pageLine, start}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FakeTessely tessely(SocketPathIn(dir));
        const HostRun run = RunHost(dir, c.input);
        EXPECT_EQ(run.code, c.code);
        // Every answer must be a whole frame, with no stray bytes left over.
        EXPECT_EQ(run.rest, "");
        ASSERT_EQ(run.answers.size(), c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_TRUE(Has(run.answers[i], c.answers[i])) << run.answers[i];
        }
        EXPECT_EQ(tessely.Lines(), c.lines);
    }
}

TEST(NativeHostTest, OnlyWebPagesOfASelectionPassBounded) {
    std::string html =
        "<p><a href='rel/1'>One</a> <a href='file:///etc/passwd'>F</a>"
        "<a href='javascript:alert(1)'>J</a><a href='https://b.org/'>Two</a>"
        "<a href='https://b.org/'>Again</a></p>";
    std::vector<InstanceMessage> messages;
    std::size_t dropped = 0;
    std::string why;
    const std::string request =
        InstanceMessage::MakeAddSelectFromIE("http://a.org/x/", "Page", html).Encode();
    ASSERT_TRUE(NativeHost::Translate(request, messages, dropped, why)) << why;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], InstanceMessage::MakeAddNoteFromIE("http://a.org/x/rel/1", "One"));
    EXPECT_EQ(messages[1], InstanceMessage::MakeAddNoteFromIE("https://b.org/", "Two"));

    // A type-3 request with kMaxLinks + 7 relative links yields exactly kMaxLinks messages, with
    // the other 7 counted in dropped.
    std::string many;
    for (std::size_t i = 0; i < NativeHost::kMaxLinks + 7; ++i)
        many += "<a href='/p" + std::to_string(i) + "'>p</a>";
    ASSERT_TRUE(NativeHost::Translate(
        InstanceMessage::MakeAddNoteFromIE("https://a.org/", many, 3).Encode(), messages, dropped,
        why));
    EXPECT_EQ(messages.size(), NativeHost::kMaxLinks);
    EXPECT_EQ(dropped, 7u);

    struct Refusal {
        InstanceMessage request;
        const char* why;
    };
    // Each refusal makes Translate return false with a reason containing the fragment: no web link
    // left, non-web or malformed addresses (no host, a space), type 7, type 2 with content, and
    // kinds other than page requests.
    const std::vector<Refusal> refusals = {
        {InstanceMessage::MakeAddSelectFromIE("https://a.org/", "", "<a href='file:/x'>x</a>"),
         "no links"},
        {InstanceMessage::MakeAddNoteFromIE("javascript:alert(1)", ""), "only web addresses"},
        {InstanceMessage::MakeAddNoteFromIE("http:///nohost", ""), "only web addresses"},
        {InstanceMessage::MakeAddNoteFromIE("https://a.org/x y", ""), "only web addresses"},
        {InstanceMessage::MakeAddNoteFromIE("https://a.org/", "", 7), "unknown request type"},
        {InstanceMessage::MakeAddNoteFromIE("https://a.org/i.png", "", 2, "<p>"), "as shown"},
        {InstanceMessage::MakeAddNotesFromFiles({"/etc/passwd"}), "only pages"},
        {InstanceMessage::MakeOpen({"/a.tsl"}), "only pages"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.why);
        EXPECT_FALSE(NativeHost::Translate(r.request.Encode(), messages, dropped, why));
        EXPECT_TRUE(Has(why, r.why)) << why;
    }
}

// Nothing listens at first, so Handle must run the script, which creates the marker, then wait
// until FakeTessely listens and take both the page and StartImport lines.
TEST(NativeHostTest, StartsTesselyWhenNothingListensAndWaitsForIt) {
    TempDir dir;
    const std::string socket = dir.File("s");
    const std::string marker = dir.File("started");
    FakeTessely tessely(socket, true, marker);
    WriteFileBytes(dir.File("tessely"), "#!/bin/sh\ntouch '" + marker + "'\n");
    ::chmod(dir.File("tessely").c_str(), 0755);

    NativeHost host({socket, dir.File("tessely"), 20s, 5000});
    const NativeHost::Outcome outcome = host.Handle(kPage);
    EXPECT_EQ(outcome.outcome, "queued") << outcome.error;
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.count, 1u);
    EXPECT_EQ(tessely.Lines().size(), 2u);
}

// No listener and no application gives failed with "not running"; an application exiting 3 gives
// failed with its status; a listener answering "error" gives refused; in each case count stays 0.
TEST(NativeHostTest, SaysWhyWhenTesselyCannotTakeThePage) {
    TempDir dir;
    WriteFileBytes(dir.File("broken"), "#!/bin/sh\nexit 3\n");
    ::chmod(dir.File("broken").c_str(), 0755);
    struct Case {
        const char* name;
        std::string app;
        bool listening;
        const char* outcome;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"not running, nothing to start", "", false, "failed", "not running"},
        {"start fails", dir.File("broken"), false, "failed", "exit status 3"},
        {"refused", "", true, "refused", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeTessely> tessely;
        if (c.listening) tessely = std::make_unique<FakeTessely>(dir.File("s"), false);
        std::this_thread::sleep_for(50ms);
        NativeHost host({dir.File("s"), c.app, 10s, 5000});
        const NativeHost::Outcome outcome = host.Handle(kPage);
        EXPECT_EQ(outcome.outcome, c.outcome);
        EXPECT_TRUE(Has(outcome.error, c.why)) << outcome.error;
        EXPECT_EQ(outcome.count, 0u);
    }
}

}  // namespace
}  // namespace tessely::test
