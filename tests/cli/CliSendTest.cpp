// tessely-cli hands pages, selections and files to a running Tessely over its socket; here a
// small listener in the test stands in for the application.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "CliFixture.h"
#include "platform/InstanceMessage.h"
#include "platform/InstanceSocket.h"

namespace tessely::test {
namespace {

// Answers "ok" to each message line, one connection at a time, and keeps what it read.
class FakeInstance {
public:
    // Unlinks any socket left at the path by an earlier run, since binding an AF_UNIX socket to an
    // existing file fails; a bind or listen failure fails the test, but the thread still starts.
    FakeInstance() {
        m_path = InstanceSocket::DefaultSocketPath();
        ::unlink(m_path.c_str());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        InstanceSocket::MakeAddress(m_path, address);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << m_path;
        m_thread = std::thread([this] { Serve(); });
    }
    // Stop is set before the socket is shut and closed, so when accept in Serve then fails the
    // loop ends instead of waiting again; the socket file is removed last.
    ~FakeInstance() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
        ::unlink(m_path.c_str());
    }
    // Copies under the lock, because Serve may append from its own thread at the same time.
    std::vector<InstanceMessage> Received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    // Each connection carries one line; a line that does not decode is still answered "ok" but is
    // not recorded.
    void Serve() {
        while (!m_stop) {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0) return;
            std::string line;
            char c;
            while (::read(client, &c, 1) == 1 && c != '\n') line += c;
            if (auto message = InstanceMessage::Decode(line)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(*message);
            }
            (void)!::write(client, "ok\n", 3);
            ::close(client);
        }
    }
    std::string m_path;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<InstanceMessage> m_received;
};

using CliSendTest = Cli;

// Nothing listens at the socket path here, and send-page must exit 7 and say so.
TEST_F(CliSendTest, WithoutARunningTesselySaysSo) {
    Result r = Run({"send-page", "http://127.0.0.1:9/a"});
    EXPECT_EQ(r.code, 7);
    EXPECT_NE(r.err.find("not running"), std::string::npos) << r.err;
}

// Each command mixes an accepted web address with one that is refused, so exit 1 with nothing
// received shows the whole command is checked before any message is sent.
TEST_F(CliSendTest, OnlyWebAndFileAddressesAreSent) {
    FakeInstance instance;
    EXPECT_EQ(Run({"send-page", "http://127.0.0.1:9/a", "notes.txt"}).code, 1);
    EXPECT_EQ(Run({"send-selection", "file:///tmp/x.html", "-"}, "<a href=x>x</a>").code, 1);
    EXPECT_TRUE(instance.Received().empty());
}

// Two pages give three messages: one per page in argument order, each with the title T (the first
// also with type 0), then StartImport.
TEST_F(CliSendTest, PagesAreQueuedThenStarted) {
    FakeInstance instance;
    Result r = Run({"send-page", "http://127.0.0.1:9/a", "https://127.0.0.1:9/b", "--title", "T"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto got = instance.Received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], InstanceMessage::MakeAddNoteFromIE("http://127.0.0.1:9/a", "T", 0));
    EXPECT_EQ(got[1].url, "https://127.0.0.1:9/b");
    EXPECT_EQ(got[2].kind, InstanceMessage::Kind::StartImport);
}

// --no-start keeps StartImport out; send-files runs inside m_dir, so the relative page.html must
// arrive as the absolute path in file, while the missing file exits 2 and sends nothing.
TEST_F(CliSendTest, SelectionFromStdinAndFilesAsAbsolutePaths) {
    FakeInstance instance;
    ASSERT_EQ(Run({"send-selection", "http://h.org/", "-", "--no-start"}, "<a href=x>x</a>").code,
              0);
    const std::string file = m_dir.File("page.html");
    WriteFileBytes(file, "<p>hi</p>");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
    const int sent = Run({"send-files", "page.html"}).code;
    const int missing = Run({"send-files", "missing.html"}).code;
    // Restored before any ASSERT, which could return early and leave later tests running inside
    // m_dir.
    std::filesystem::current_path(before);
    ASSERT_EQ(sent, 0);
    EXPECT_EQ(missing, 2);
    auto got = instance.Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], InstanceMessage::MakeAddSelectFromIE("http://h.org/", "", "<a href=x>x</a>"));
    EXPECT_EQ(got[1], InstanceMessage::MakeAddNotesFromFiles({file}));
}

}  // namespace
}  // namespace tessely::test
