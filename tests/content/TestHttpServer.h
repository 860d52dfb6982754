#pragma once
// A web server on 127.0.0.1 for the network tests, on a free port chosen by the system
// when it is made (so Port() and Url() are known at once). Register handlers on Server()
// (or fixed answers with Serve) before Start().
//
//   TestHttpServer server;
//   server.Serve("/page.htm", 200, "text/html", "<p>hi</p>");
//   server.Start();
//   ... fetch server.Url("/page.htm") ...
//
// Destroy HTTP clients before the server: an idle kept-alive connection holds one of
// the server's threads until the client closes it or a second passes.

#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace tessely::test {

class TestHttpServer {
public:
    // https: TLS with a self-signed certificate for 127.0.0.1, which clients must be
    // told to trust (CaFile()).
    explicit TestHttpServer(bool https = false);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    httplib::Server& Server() { return *m_server; }
    // A fixed answer to GET path (a regular expression, as httplib matches paths).
    void Serve(const std::string& path, int status, const std::string& contentType,
               const std::string& body, const httplib::Headers& headers = {});

    // Serves on a thread of its own; returns once requests are answered.
    void Start();
    // Stops serving; handlers that wait should poll Stopping() or use SleepUnlessStopping.
    void Stop();

    int Port() const { return m_port; }
    std::string BaseUrl() const;                     // "http://127.0.0.1:port"
    std::string Url(const std::string& path) const;  // BaseUrl() + path
    bool Stopping() const { return m_stopping.load(); }
    // Sleeps for ms milliseconds, or less when the server stops meanwhile.
    void SleepUnlessStopping(int ms) const;

    // Requests seen for a path (counted before the handler runs), and the number of
    // client connections they came on (told apart by the client's port). Both are kept
    // by the server's pre-routing handler: a test that sets its own loses them.
    int RequestCount(const std::string& path) const;
    int ConnectionCount() const;

    // The self-signed certificate (PEM) of the https servers, made once per process with
    // the openssl command. Throws when it cannot be made.
    static std::string CaFile();

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_https;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_requests;
    std::set<int> m_clientPorts;
};

}  // namespace tessely::test
