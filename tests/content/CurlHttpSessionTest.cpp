/*
 * Runs CurlHttpSession::Get against a local TestHttpServer and checks the HttpResponse it fills:
 * status, content type, Location, body and an error kind. Request builds each HttpRequest with a 2
 * s connect timeout. Limits, progress, cancel and proxy credentials are set per request, while the
 * proxy and an extra CA file are set on the session. Several tests reuse one session so that
 * per-request settings are shown not to carry over and aborted transfers are shown to leave it
 * usable.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "content/TestHttpServer.h"
#include "platform/CurlHttpSession.h"

namespace tessely {
namespace {

using test::TestHttpServer;
using Error = HttpResponse::Error;

std::string Text(const std::vector<char>& body) { return std::string(body.begin(), body.end()); }

HttpRequest Request(const std::string& url) {
    HttpRequest r;
    r.url = url;
    r.connectTimeoutMs = 2000;
    return r;
}

// Answers with size bytes, with a Content-Length or chunked.
void ServeBytes(TestHttpServer& server, const std::string& path, std::size_t size, bool chunked) {
    // Without chunking, httplib sends a Content-Length. With chunking, the provider writes
    // 10000-byte pieces until offset reaches size, then calls done: 250000 bytes go out as 25
    // pieces and no length.
    server.Server().Get(path, [size, chunked](const httplib::Request&, httplib::Response& res) {
        if (!chunked) {
            res.set_content(std::string(size, 'x'), "application/octet-stream");
            return;
        }
        res.set_chunked_content_provider(
            "application/octet-stream", [size](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                const std::string piece(std::min<std::size_t>(10000, size - offset), 'x');
                return sink.write(piece.data(), piece.size());
            });
    });
}

TEST(CurlHttpSession, GetsStatusHeadersAndBody) {
    TestHttpServer server;
    std::string agent;
    std::string authorization = "unset";
    // authorization starts as "unset" so the check below proves the handler ran; httplib gives ""
    // for an absent header.
    server.Server().Get("/page.htm", [&](const httplib::Request& req, httplib::Response& res) {
        agent = req.get_header_value("User-Agent");
        authorization = req.get_header_value("Authorization");
        res.set_content("<p>hello</p>", "text/html; charset=utf-8");
    });
    server.Start();
    CurlHttpSession session;
    HttpResponse r = session.Get(Request(server.Url("/page.htm")));
    EXPECT_EQ(r.error, Error::None) << r.errorText;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(Text(r.body), "<p>hello</p>");
    EXPECT_TRUE(agent.starts_with("Tessely/")) << agent;
    EXPECT_EQ(authorization, "");
}

TEST(CurlHttpSession, ReportsRedirectsWithoutFollowingThem) {
    TestHttpServer server;
    server.Serve("/old", 302, "text/html", "moved", {{"Location", "new/place.htm?a=1"}});
    server.Serve("/new/place.htm", 200, "text/html", "target");
    server.Start();
    CurlHttpSession session;
    // The session returns the 302 itself, with Location exactly as the server sent it, relative
    // path and query included.
    HttpResponse r = session.Get(Request(server.Url("/old")));
    EXPECT_EQ(r.error, Error::None);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.location, "new/place.htm?a=1");
    EXPECT_EQ(server.RequestCount("/new/place.htm"), 0);
}

TEST(CurlHttpSession, ReadsBodyWithoutContentLengthAndReportsProgress) {
    TestHttpServer server;
    ServeBytes(server, "/chunked", 250000, true);
    server.Start();
    CurlHttpSession session;
    HttpRequest request = Request(server.Url("/chunked"));
    std::uint64_t lastReceived = 0;
    // Keeps only the latest count; the last call must report the full size even though no
    // Content-Length gave a total.
    request.progress = [&](std::uint64_t received, std::uint64_t) { lastReceived = received; };
    HttpResponse r = session.Get(request);
    EXPECT_EQ(r.error, Error::None) << r.errorText;
    EXPECT_EQ(r.body.size(), 250000u);
    EXPECT_EQ(lastReceived, 250000u);
}

TEST(CurlHttpSession, EnforcesBodyLimitWithAndWithoutContentLength) {
    TestHttpServer server;
    ServeBytes(server, "/sized", 100000, false);
    ServeBytes(server, "/chunked", 100000, true);
    server.Start();
    CurlHttpSession session;
    struct Case {
        const char* path;
        std::uint64_t limit;
        Error expected;
    };
    // A limit equal to the size passes and one byte less fails, whether or not the size was
    // announced. A failed body comes back empty.
    for (const Case& c :
         {Case{"/sized", 99999, Error::TooLarge}, Case{"/chunked", 99999, Error::TooLarge},
          Case{"/sized", 100000, Error::None}, Case{"/chunked", 100000, Error::None}}) {
        HttpRequest request = Request(server.Url(c.path));
        request.maxBodyBytes = c.limit;
        HttpResponse r = session.Get(request);
        EXPECT_EQ(r.error, c.expected) << c.path << " limit " << c.limit << ": " << r.errorText;
        if (c.expected == Error::TooLarge) {
            EXPECT_TRUE(r.body.empty());
        }
    }
}

TEST(CurlHttpSession, OversizedHeadersAreAProtocolError) {
    TestHttpServer server;
    // A single 4000-byte header exceeds 2048 but not 64 KiB; the same request is reused with only
    // the limit changed.
    server.Serve("/fat", 200, "text/plain", "x", {{"X-Padding", std::string(4000, 'p')}});
    server.Start();
    CurlHttpSession session;
    HttpRequest request = Request(server.Url("/fat"));
    request.maxHeaderBytes = 2048;
    EXPECT_EQ(session.Get(request).error, Error::Protocol);
    request.maxHeaderBytes = 64 * 1024;
    EXPECT_EQ(session.Get(request).error, Error::None);
}

TEST(CurlHttpSession, DecodesGzipBody) {
    // "compressed body, " 400 times, gzip-compressed.
    static const char kGzip[] =
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xed\xc8\xb1\x11\x00\x10\x10\x00\xb0\x55"
        "\x0c\x60\x2a\x5e\xe9\x38\x5f\xd9\xde\x12\xca\xa4\x4c\x5f\x73\x9f\x91\x39\xa2\xb4"
        "\x15\xb7\x96\x2e\x84\x10\x42\x08\x21\x84\x10\x42\x08\x21\x84\x10\x42\x08\x21\xc4"
        "\xbf\x78\x4f\xec\x4f\x55\x90\x1a\x00\x00";
    TestHttpServer server;
    std::string acceptEncoding;
    server.Server().Get("/gz", [&](const httplib::Request& req, httplib::Response& res) {
        // The session must announce gzip itself and hand back the decoded body.
        acceptEncoding = req.get_header_value("Accept-Encoding");
        res.set_header("Content-Encoding", "gzip");
        res.set_content(std::string(kGzip, sizeof kGzip - 1), "application/octet-stream");
    });
    server.Start();
    CurlHttpSession session;
    HttpResponse r = session.Get(Request(server.Url("/gz")));
    EXPECT_EQ(r.error, Error::None) << r.errorText;
    std::string expected;
    for (int i = 0; i < 400; ++i) expected += "compressed body, ";
    EXPECT_EQ(Text(r.body), expected);
    EXPECT_NE(acceptEncoding.find("gzip"), std::string::npos) << acceptEncoding;
}

TEST(CurlHttpSession, CancelEndsATransferThatReceivesNothing) {
    TestHttpServer server;
    // The handler sleeps for up to 20 s before answering, so only the cancel callback can end the
    // transfer in time.
    server.Server().Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
        server.SleepUnlessStopping(20000);
        res.set_content("late", "text/plain");
    });
    server.Start();
    CurlHttpSession session;
    std::atomic<bool> cancel{false};
    HttpRequest request = Request(server.Url("/silent"));
    request.cancelled = [&] { return cancel.load(); };
    // After 200 ms the flag is raised while Get is blocked waiting; Get must poll the callback and
    // return Cancelled.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    HttpResponse r = session.Get(request);
    canceller.join();
    EXPECT_EQ(r.error, Error::Cancelled);
}

TEST(CurlHttpSession, DropsADrippingServer) {
    TestHttpServer server;
    server.Server().Get("/drip", [&](const httplib::Request&, httplib::Response& res) {
        // Each piece is 4 bytes after 200 ms, about 20 bytes a second, far below the 1000 bytes a
        // second over 1 s asked for below, so the session gives up with Timeout.
        res.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
            server.SleepUnlessStopping(200);
            return !server.Stopping() && sink.write("drop", 4);
        });
    });
    server.Start();
    CurlHttpSession session;
    HttpRequest request = Request(server.Url("/drip"));
    request.lowSpeedBytes = 1000;
    request.lowSpeedSeconds = 1;
    EXPECT_EQ(session.Get(request).error, Error::Timeout);
}

TEST(CurlHttpSession, RefusesSchemesOtherThanHttp) {
    CurlHttpSession session;
    for (const char* url :
         {"file:///etc/hostname", "ftp://127.0.0.1:9/x", "dict://127.0.0.1:9/x"}) {
        // These schemes are refused as bad addresses with no body; port 9 is never reached.
        HttpResponse r = session.Get(Request(url));
        EXPECT_EQ(r.error, Error::BadAddress) << url << ": " << r.errorText;
        EXPECT_TRUE(r.body.empty());
    }
}

TEST(CurlHttpSession, ConnectFailure) {
    int port;
    {
        // The server is started to get a port and destroyed at the end of the block, so nothing is
        // expected to listen there afterwards.
        TestHttpServer gone;
        gone.Start();
        port = gone.Port();
    }
    CurlHttpSession session;
    HttpResponse r = session.Get(Request("http://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_EQ(r.error, Error::Connect) << r.errorText;
    EXPECT_FALSE(r.errorText.empty());
}

TEST(CurlHttpSession, HttpsVerifiesTheCertificate) {
    // With true the server speaks TLS with a certificate trusted only through CaFile.
    TestHttpServer server(true);
    server.Serve("/secure.htm", 200, "text/html", "secret page");
    server.Start();
    {
        CurlHttpSession untrusting;
        HttpResponse r = untrusting.Get(Request(server.Url("/secure.htm")));
        EXPECT_EQ(r.error, Error::Tls) << r.errorText;
        EXPECT_FALSE(r.errorText.empty());
        EXPECT_TRUE(r.body.empty());
    }
    CurlHttpSession trusting;
    trusting.SetExtraCaFile(TestHttpServer::CaFile());
    HttpResponse r = trusting.Get(Request(server.Url("/secure.htm")));
    EXPECT_EQ(r.error, Error::None) << r.errorText;
    EXPECT_EQ(Text(r.body), "secret page");
}

TEST(CurlHttpSession, ReusesItsConnectionAndStaysUsableAfterAbortedTransfers) {
    TestHttpServer server;
    server.Serve("/a", 200, "text/plain", "a");
    ServeBytes(server, "/big", 50000, false);
    server.Start();
    CurlHttpSession session;
    // Three requests over one connection show the session keeps it alive between calls.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(session.Get(Request(server.Url("/a"))).body), "a");
    EXPECT_EQ(server.ConnectionCount(), 1);

    // A limit and a cancel belong to their request only.
    HttpRequest small = Request(server.Url("/big"));
    small.maxBodyBytes = 10;
    EXPECT_EQ(session.Get(small).error, Error::TooLarge);
    HttpRequest cancelled = Request(server.Url("/big"));
    cancelled.cancelled = [] { return true; };
    // A cancel that is already true fails this request only; the next full request on the same
    // session still gets all 50000 bytes.
    EXPECT_EQ(session.Get(cancelled).error, Error::Cancelled);
    HttpResponse r = session.Get(Request(server.Url("/big")));
    EXPECT_EQ(r.error, Error::None) << r.errorText;
    EXPECT_EQ(r.body.size(), 50000u);
}

// The server plays an HTTP proxy: a client sends it the whole address in the request
// line and answers to its 407 with Proxy-Authorization.
class ProxyRole {
public:
    // The catch-all route records the request target; for a request sent through a proxy, httplib
    // reports the whole URL as req.path.
    explicit ProxyRole(TestHttpServer& server) {
        server.Server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            targets.push_back(req.path);
            if (req.has_header("Authorization")) sawOriginAuthorization = true;
            // Any other value, an absent header included, gets 407 with a Basic challenge.
            if (req.get_header_value("Proxy-Authorization") !=
                "Basic cHJveHl1c2VyOnByb3h5IHNlY3JldA==") {  // proxyuser:proxy secret
                res.status = 407;
                res.set_header("Proxy-Authenticate", "Basic realm=\"test proxy\"");
                res.set_content("proxy says no", "text/plain");
                return;
            }
            res.set_content("through the proxy", "text/plain");
        });
    }
    std::vector<std::string> targets;
    bool sawOriginAuthorization = false;
};

TEST(CurlHttpSession, SendsProxyCredentialsOnlyWhenGiven) {
    TestHttpServer proxy;
    ProxyRole role(proxy);
    proxy.Start();
    CurlHttpSession session;
    session.SetProxy(proxy.BaseUrl());
    // The page lives "behind" the proxy; the proxy answers for it itself.
    const std::string page = proxy.Url("/behind/page.htm");

    // A 407 is an ordinary answer: no error, just the status.
    HttpResponse refused = session.Get(Request(page));
    EXPECT_EQ(refused.error, Error::None) << refused.errorText;
    EXPECT_EQ(refused.status, 407);

    HttpRequest withCredentials = Request(page);
    withCredentials.proxyUser = "proxyuser";
    withCredentials.proxyPassword = "proxy secret";
    HttpResponse r = session.Get(withCredentials);
    EXPECT_EQ(r.status, 200) << r.errorText;
    EXPECT_EQ(Text(r.body), "through the proxy");
    ASSERT_FALSE(role.targets.empty());
    EXPECT_EQ(role.targets.back(), page);  // absolute form: it went through the proxy
    // The proxy credentials must not also be sent as Authorization to the origin.
    EXPECT_FALSE(role.sawOriginAuthorization);

    // The credentials of one request are not kept for the next.
    EXPECT_EQ(session.Get(Request(page)).status, 407);
}

TEST(CurlHttpSession, ProxyRefusingATunnelIsAnsweredLikeA407) {
    // An https page through a proxy: the proxy's 407 comes as the answer to CONNECT.
    TestHttpServer proxy;
    std::vector<std::string> tunnelAuthorizations;
    // CONNECT never reaches the routes, so it is answered before routing; other methods pass
    // through untouched.
    proxy.Server().set_pre_routing_handler(
        [&](const httplib::Request& req, httplib::Response& res) {
            if (req.method != "CONNECT") return httplib::Server::HandlerResponse::Unhandled;
            tunnelAuthorizations.push_back(req.get_header_value("Proxy-Authorization"));
            if (req.has_header("Proxy-Authorization")) {
                res.status = 403;  // no tunnel is ever opened here
            } else {
                res.status = 407;
                res.set_header("Proxy-Authenticate", "Basic realm=\"test proxy\"");
            }
            return httplib::Server::HandlerResponse::Handled;
        });
    proxy.Start();
    CurlHttpSession session;
    session.SetProxy(proxy.BaseUrl());
    // An https page through a plain proxy makes the session open a tunnel with CONNECT first.
    const std::string page = "https://127.0.0.1:" + std::to_string(proxy.Port()) + "/page.htm";

    HttpResponse refused = session.Get(Request(page));
    EXPECT_EQ(refused.error, Error::None) << refused.errorText;
    EXPECT_EQ(refused.status, 407);

    HttpRequest withCredentials = Request(page);
    withCredentials.proxyUser = "proxyuser";
    withCredentials.proxyPassword = "proxy secret";
    HttpResponse r = session.Get(withCredentials);
    // With credentials the proxy answers 403 and no tunnel opens, so the request fails. What
    // matters is that the CONNECT carried the Proxy-Authorization header.
    EXPECT_NE(r.error, Error::None);
    ASSERT_FALSE(tunnelAuthorizations.empty());
    EXPECT_EQ(tunnelAuthorizations.back(), "Basic cHJveHl1c2VyOnByb3h5IHNlY3JldA==");
}

}  // namespace
}  // namespace tessely
