#include "content/TestHttpServer.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "support/TempDir.h"

namespace tessely::test {
namespace {

// The TempDir owns the folder that holds both PEM files, so the files last exactly as long as this
// record.
struct Certificate {
    TempDir dir;
    std::string cert;
    std::string key;
};

// A function-local static is built only once, even when several threads call this. If the lambda
// throws, the static stays unset and the next call runs openssl again.
const Certificate& SelfSigned() {
    // Kept until the process ends, when its folder goes.
    static const std::unique_ptr<Certificate> made = [] {
        auto c = std::make_unique<Certificate>();
        c->cert = c->dir.File("cert.pem");
        c->key = c->dir.File("key.pem");
        // -nodes leaves the key unencrypted, so httplib can load it without a passphrase. The IP
        // subjectAltName lets a client that checks names accept 127.0.0.1.
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -days 1 -keyout '" +
            c->key + "' -out '" + c->cert + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("openssl could not make a test certificate");
        }
        return c;
    }();
    return *made;
}

}  // namespace

std::string TestHttpServer::CaFile() { return SelfSigned().cert; }

TestHttpServer::TestHttpServer(bool https) : m_https(https) {
    if (https) {
        const Certificate& c = SelfSigned();
        m_server = std::make_unique<httplib::SSLServer>(c.cert.c_str(), c.key.c_str());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    // For an SSLServer this also reports whether the certificate and key could be loaded.
    if (!m_server->is_valid()) throw std::runtime_error("the test server cannot be set up");
    // Short, so that a client that keeps its connection open cannot hold up Stop for long.
    m_server->set_keep_alive_timeout(1);
    // Binding here rather than in Start gives Port() and Url() their values as soon as the object
    // exists. httplib returns -1 when no port can be bound.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("the test server cannot bind to 127.0.0.1");
    // Runs on httplib's worker threads before routing, hence the lock. Returning Unhandled passes
    // every request on to the registered handlers. Each connection comes from its own client port,
    // so the size of the set counts connections.
    m_server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_requests[req.path];
        m_clientPorts.insert(req.remote_port);
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

TestHttpServer::~TestHttpServer() { Stop(); }

void TestHttpServer::Serve(const std::string& path, int status, const std::string& contentType,
                           const std::string& body, const httplib::Headers& headers) {
    // Captured by value, because the caller's strings may be gone by the time a request arrives.
    m_server->Get(path, [=](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        for (const auto& [name, value] : headers) res.set_header(name, value);
        res.set_content(body, contentType);
    });
}

void TestHttpServer::Start() {
    // listen_after_bind blocks until stop(), so it needs its own thread. The loop makes Start
    // return only once requests can be answered.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestHttpServer::Stop() {
    // exchange makes a destructor call after an explicit Stop do nothing. It also raises
    // Stopping() before the join, so handlers that are waiting can end.
    if (m_stopping.exchange(true)) return;
    // httplib closes its listening socket only in stop(), which acts only on a running
    // server: one that never started runs briefly so that its port is given back.
    if (!m_thread.joinable()) Start();
    m_server->stop();
    // The join comes after stop(), because listen_after_bind returns only then.
    m_thread.join();
}

std::string TestHttpServer::BaseUrl() const {
    return std::string(m_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

std::string TestHttpServer::Url(const std::string& path) const { return BaseUrl() + path; }

void TestHttpServer::SleepUnlessStopping(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Checks every 10 ms, so a handler asked to wait 5000 ms returns within about 10 ms of Stop
    // and does not hold up the join.
    while (!Stopping() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int TestHttpServer::RequestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // find rather than operator[], so asking about an unseen path gives 0 without adding an entry.
    auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

int TestHttpServer::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A client port that a later connection uses again is counted once.
    return static_cast<int>(m_clientPorts.size());
}

}  // namespace tessely::test
