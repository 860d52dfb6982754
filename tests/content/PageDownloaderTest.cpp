#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>

#include "content/CPageDownloader.h"
#include "content/TestHttpServer.h"
#include "model/CAppOption.h"
#include "model/CNote.h"
#include "platform/CurlHttpSession.h"

namespace tessely {
namespace {

using test::TestHttpServer;
using Error = HttpResponse::Error;

std::string Text(const std::vector<char>& body) { return std::string(body.begin(), body.end()); }

// Three attempts and a 1 ms pause after a not-found answer keep the retry tests quick.
DownloadSettings QuickSettings() {
    DownloadSettings s;
    s.attemptCount = 3;
    s.notFoundPauseMs = 1;
    s.connectTimeoutMs = 2000;
    return s;
}

// Answers from a script and records what was asked.
class ScriptedSession : public HttpSession {
public:
    // Each call is recorded before answering, so request counts include calls answered from
    // fallback.
    HttpResponse Get(const HttpRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return fallback;
        HttpResponse a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<HttpRequest> requests;
    std::deque<HttpResponse> answers;
    // Used once the queue is empty. RetryRules relies on it as "then 200 for ever".
    HttpResponse fallback = Answer(200, "fallback");

    static HttpResponse Answer(int status, std::string body = {}, std::string location = {}) {
        HttpResponse r;
        r.status = status;
        r.body.assign(body.begin(), body.end());
        r.location = std::move(location);
        return r;
    }
    // Only the error fields are set. errorText is what LastDetail reports for transport failures.
    static HttpResponse Failure(Error error) {
        HttpResponse r;
        r.error = error;
        r.errorText = "transport says no";
        return r;
    }
};

struct Scripted {
    // session stays valid for as long as downloader, which owns it.
    explicit Scripted(DownloadSettings settings = QuickSettings()) {
        auto s = std::make_unique<ScriptedSession>();
        session = s.get();
        downloader = std::make_unique<CPageDownloader>(std::move(s), settings);
    }
    ScriptedSession* session;
    std::unique_ptr<CPageDownloader> downloader;
};

// --- The logic, against a scripted session ---

TEST(PageDownloader, NormalisesAndChecksTheAddress) {
    struct Case {
        std::string address;
        int result;
        std::string addressAfter;
        std::string requested;  // empty: no request at all
    };
    const Case cases[] = {
        {"example.test/dir/page.htm", CPageDownloader::kOk, "http://example.test/dir/page.htm",
         "http://example.test/dir/page.htm"},
        {"HTTPS://Example.test:8443/a?b=c#part", CPageDownloader::kOk,
         "HTTPS://Example.test:8443/a?b=c#part", "https://example.test:8443/a?b=c"},
        {" www.example.test/page.htm\n", CPageDownloader::kOk, "http://www.example.test/page.htm",
         "http://www.example.test/page.htm"},
        {"http://example.test/with space", CPageDownloader::kOk, "http://example.test/with space",
         "http://example.test/with%20space"},
        {"file:///etc/passwd", CPageDownloader::kBadAddress, "file:///etc/passwd", ""},
        {"FTP://example.test/x", CPageDownloader::kBadAddress, "FTP://example.test/x", ""},
        {"mailto:someone@example.test", CPageDownloader::kBadAddress, "mailto:someone@example.test",
         ""},
        {"http://", CPageDownloader::kBadAddress, "http://", ""},
        {"http://example.test:99999/", CPageDownloader::kBadAddress, "http://example.test:99999/",
         ""},
        {"http://example.test:port/", CPageDownloader::kBadAddress, "http://example.test:port/",
         ""},
    };
    for (const Case& c : cases) {
        Scripted s;
        std::string address = c.address;
        std::vector<char> body;
        EXPECT_EQ(s.downloader->Fetch(address, body, nullptr), c.result) << c.address;
        EXPECT_EQ(address, c.addressAfter);
        if (c.requested.empty()) {
            EXPECT_TRUE(s.session->requests.empty()) << c.address;
            // A refused address makes no request but still sets LastMessage, to the id
            // MessageForResult gives for result 2.
            EXPECT_EQ(s.downloader->LastMessage(), 33141);
        } else {
            ASSERT_EQ(s.session->requests.size(), 1u) << c.address;
            EXPECT_EQ(s.session->requests[0].url, c.requested);
        }
    }
}

TEST(PageDownloader, PassesSettingsToTheRequest) {
    DownloadSettings settings = QuickSettings();
    settings.maxBodyBytes = 12345;
    settings.connectTimeoutMs = 777;
    settings.lowSpeedBytes = 11;
    settings.lowSpeedSeconds = 22;
    settings.proxyUser = "proxyuser";
    settings.proxyPassword = "pw";
    Scripted s(settings);
    std::string address = "http://example.test/";
    std::vector<char> body;
    s.downloader->Fetch(address, body, nullptr);
    ASSERT_EQ(s.session->requests.size(), 1u);
    const HttpRequest& r = s.session->requests[0];
    EXPECT_EQ(r.maxBodyBytes, 12345u);
    EXPECT_EQ(r.connectTimeoutMs, 777);
    EXPECT_EQ(r.lowSpeedBytes, 11);
    EXPECT_EQ(r.lowSpeedSeconds, 22);
    // The first request goes without proxy credentials; they are added only after a 407 answer.
    EXPECT_TRUE(r.proxyUser.empty()) << "credentials go out only when a proxy asks";
    // The request carries a cancel check, which reports false while the downloader is open.
    ASSERT_TRUE(r.cancelled);
    EXPECT_FALSE(r.cancelled());
}

TEST(PageDownloader, SettingsFromOptions) {
    CAppOption options;
    options.m_connection.m_attemptCount = 4;
    options.m_connection.m_retryWithoutLimit = true;
    options.m_connection.m_proxyUserName = "u";
    options.m_connection.m_proxyPassword = "p";
    options.m_maxDownloadBytes = 1000;
    options.m_connection.m_proxyAuthentication = false;
    // Proxy credentials are copied only while m_proxyAuthentication is on; the other options pass
    // straight through.
    DownloadSettings s = DownloadSettings::FromOptions(options);
    EXPECT_EQ(s.attemptCount, 4);
    EXPECT_TRUE(s.retryWithoutLimit);
    EXPECT_EQ(s.maxBodyBytes, 1000u);
    EXPECT_EQ(s.proxyUser, "") << "the check box is off";
    options.m_connection.m_proxyAuthentication = true;
    s = DownloadSettings::FromOptions(options);
    EXPECT_EQ(s.proxyUser, "u");
    EXPECT_EQ(s.proxyPassword, "p");
}

TEST(PageDownloader, OriginServerAuthenticationNeverGetsTheProxyPassword) {
    DownloadSettings settings = QuickSettings();
    settings.proxyUser = "proxyuser";
    settings.proxyPassword = "secret";
    Scripted s(settings);
    s.session->answers = {ScriptedSession::Answer(401)};
    std::string address = "http://example.test/private";
    std::vector<char> body;
    // A 401 from the site ends at once with kAuthRequired, and the proxy password was never sent.
    EXPECT_EQ(s.downloader->Fetch(address, body, nullptr), CPageDownloader::kAuthRequired);
    ASSERT_EQ(s.session->requests.size(), 1u);
    EXPECT_TRUE(s.session->requests[0].proxyPassword.empty());
    EXPECT_EQ(s.downloader->LastStatus(), 401);
    EXPECT_EQ(s.downloader->LastMessage(), 33142);
}

TEST(PageDownloader, ProxyAuthentication) {
    struct Case {
        const char* name;
        std::string proxyUser;
        std::vector<int> statuses;  // the answers, in order
        int result;
        std::size_t requests;
    };
    // These use Fetch, whose only repeat is the one proxy retry; repeats after 404 belong to
    // FetchWithRetry. A second 407 is final, and a 404 after the proxy accepted is reported as not
    // found.
    const Case cases[] = {
        {"no user name", "", {407}, CPageDownloader::kAuthRequired, 1},
        {"credentials accepted", "proxyuser", {407, 200}, CPageDownloader::kOk, 2},
        {"credentials refused", "proxyuser", {407, 407}, CPageDownloader::kAuthRequired, 2},
        {"then the page is missing", "proxyuser", {407, 404}, CPageDownloader::kNotFound, 2},
    };
    for (const Case& c : cases) {
        DownloadSettings settings = QuickSettings();
        settings.proxyUser = c.proxyUser;
        settings.proxyPassword = "secret";
        Scripted s(settings);
        for (int status : c.statuses) s.session->answers.push_back(ScriptedSession::Answer(status));
        std::string address = "http://example.test/";
        std::vector<char> body;
        EXPECT_EQ(s.downloader->Fetch(address, body, nullptr), c.result) << c.name;
        ASSERT_EQ(s.session->requests.size(), c.requests) << c.name;
        EXPECT_EQ(s.session->requests[0].proxyUser, "") << c.name;
        if (c.requests == 2) {
            EXPECT_EQ(s.session->requests[1].proxyUser, "proxyuser");
            EXPECT_EQ(s.session->requests[1].proxyPassword, "secret");
        }
    }
}

TEST(PageDownloader, OnceAProxyAskedLaterRequestsCarryTheCredentials) {
    DownloadSettings settings = QuickSettings();
    settings.proxyUser = "proxyuser";
    settings.proxyPassword = "secret";
    Scripted s(settings);
    // Three requests: 407, then 200 with credentials, then the second Fetch sends credentials at
    // once and gets 407.
    s.session->answers = {ScriptedSession::Answer(407), ScriptedSession::Answer(200),
                          ScriptedSession::Answer(407)};
    std::string address = "http://example.test/";
    std::vector<char> body;
    EXPECT_EQ(s.downloader->Fetch(address, body, nullptr), CPageDownloader::kOk);
    // Sent with the credentials at once; a refusal then is final.
    EXPECT_EQ(s.downloader->Fetch(address, body, nullptr), CPageDownloader::kAuthRequired);
    ASSERT_EQ(s.session->requests.size(), 3u);
    EXPECT_EQ(s.session->requests[2].proxyUser, "proxyuser");
}

TEST(PageDownloader, StatusesAndTransportErrors) {
    struct Case {
        HttpResponse answer;
        int result;
        int message;
        const char* detail;  // what the user is told besides the message
    };
    // 404, 408 and 504 count as not found, while other statuses, and 302 without a Location, fail.
    // A redirect to file: or javascript: is a bad address. TLS and too-large errors have their own
    // messages. Status answers give "HTTP <status>" as detail, and transport errors give
    // errorText.
    const Case cases[] = {
        {ScriptedSession::Answer(200, "page"), CPageDownloader::kOk, 0, ""},
        {ScriptedSession::Answer(204), CPageDownloader::kFailed, 33145, "HTTP 204"},
        {ScriptedSession::Answer(500), CPageDownloader::kFailed, 33145, "HTTP 500"},
        {ScriptedSession::Answer(403), CPageDownloader::kFailed, 33145, "HTTP 403"},
        {ScriptedSession::Answer(404), CPageDownloader::kNotFound, 33144, "HTTP 404"},
        {ScriptedSession::Answer(408), CPageDownloader::kNotFound, 33144, "HTTP 408"},
        {ScriptedSession::Answer(504), CPageDownloader::kNotFound, 33144, "HTTP 504"},
        {ScriptedSession::Answer(302), CPageDownloader::kFailed, 33145, "HTTP 302"},  // no Location
        {ScriptedSession::Answer(301, "", "file:///etc/passwd"), CPageDownloader::kBadAddress,
         33141, "HTTP 301"},
        {ScriptedSession::Answer(302, "", "javascript:alert(1)"), CPageDownloader::kBadAddress,
         33141, "HTTP 302"},
        {ScriptedSession::Failure(Error::Tls), CPageDownloader::kFailed, 33261,
         "transport says no"},
        {ScriptedSession::Failure(Error::TooLarge), CPageDownloader::kFailed, 33262,
         "transport says no"},
        {ScriptedSession::Failure(Error::Connect), CPageDownloader::kFailed, 33145,
         "transport says no"},
        {ScriptedSession::Failure(Error::Timeout), CPageDownloader::kFailed, 33145,
         "transport says no"},
        {ScriptedSession::Failure(Error::Protocol), CPageDownloader::kFailed, 33145,
         "transport says no"},
        {ScriptedSession::Failure(Error::BadAddress), CPageDownloader::kBadAddress, 33141,
         "transport says no"},
    };
    for (const Case& c : cases) {
        Scripted s;
        s.session->fallback = c.answer;
        std::string address = "http://example.test/page";
        // The body starts as "old" to show it is replaced by the page or emptied on failure.
        std::vector<char> body{'o', 'l', 'd'};
        const int result = s.downloader->Fetch(address, body, nullptr);
        // The cases have no names, so the label joins status and error code.
        const std::string label = std::to_string(c.answer.status) + " error " +
                                  std::to_string(static_cast<int>(c.answer.error));
        EXPECT_EQ(result, c.result) << label;
        EXPECT_EQ(s.downloader->LastMessage(), c.message) << label;
        EXPECT_EQ(s.downloader->LastDetail(), c.detail) << label;
        EXPECT_EQ(address, "http://example.test/page") << label;
        EXPECT_EQ(Text(body), result == CPageDownloader::kOk ? "page" : "") << label;
    }
}

TEST(PageDownloader, MessageForResult) {
    const std::pair<int, int> table[] = {{2, 33141}, {9, 33142}, {5, 33143}, {8, 33144},
                                         {4, 33145}, {6, 33145}, {1, 33145}};
    for (auto [result, message] : table) {
        EXPECT_EQ(CPageDownloader::MessageForResult(result), message) << result;
    }
}

TEST(PageDownloader, RetryRules) {
    struct Case {
        const char* name;
        int attempts;
        bool unlimited;
        bool followRedirects;
        std::vector<int> statuses;  // then 200 for ever
        int result;
        std::size_t requests;
    };
    // Queued answers carry Location /again, so each 302 is followed until the attempts run out.
    // "Not found, then found" is 404, 408, then the fallback 200: three requests. "Without limit"
    // ignores its single attempt: five failing answers plus the 200 make six requests. Zero
    // attempts fail without any request.
    const Case cases[] = {
        {"not found uses up the attempts", 3, false, true, {404, 404, 404, 404}, 8, 3},
        {"not found, then found", 3, false, true, {404, 408}, 0, 3},
        {"redirect loop ends", 3, false, true, {302, 302, 302, 302}, 5, 3},
        {"redirects not followed", 3, false, false, {302}, 5, 1},
        {"other failures stop", 3, false, true, {500}, 6, 1},
        {"authentication stops", 3, false, true, {401}, 9, 1},
        {"without limit", 1, true, true, {404, 504, 404, 404, 404}, 0, 6},
        {"no attempts allowed", 0, false, true, {}, 6, 0},
    };
    for (const Case& c : cases) {
        DownloadSettings settings = QuickSettings();
        settings.attemptCount = c.attempts;
        settings.retryWithoutLimit = c.unlimited;
        Scripted s(settings);
        for (int status : c.statuses) {
            s.session->answers.push_back(ScriptedSession::Answer(status, "", "/again"));
        }
        std::string address = "http://example.test/start";
        std::vector<char> body;
        EXPECT_EQ(s.downloader->FetchWithRetry(address, body, c.followRedirects, nullptr), c.result)
            << c.name;
        EXPECT_EQ(s.session->requests.size(), c.requests) << c.name;
        // A successful run leaves message 0; a failure leaves the message mapped from its result.
        EXPECT_EQ(s.downloader->LastMessage(),
                  c.result == 0 ? 0 : CPageDownloader::MessageForResult(c.result))
            << c.name;
    }
}

TEST(PageDownloader, CacheAnswerCostsNoAttempt) {
    DownloadSettings settings = QuickSettings();
    settings.attemptCount = 1;
    Scripted s(settings);
    s.downloader->Open(true);
    std::string address = "example.test/page.htm";
    std::vector<char> body;
    // A single attempt asked of the cache gives "not there" without going out...
    EXPECT_EQ(s.downloader->Fetch(address, body, nullptr), CPageDownloader::kNotInCache);
    EXPECT_TRUE(s.session->requests.empty());
    // ...and the retry loop then goes to the network, still within one attempt.
    EXPECT_EQ(s.downloader->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kOk);
    EXPECT_EQ(s.session->requests.size(), 1u);
    // FetchWithRetry also wrote the normalised address back to the caller.
    EXPECT_EQ(address, "http://example.test/page.htm");
}

TEST(PageDownloader, CancelledNoteOrClosedDownloaderFetchesNothing) {
    {
        Scripted s;
        CNote note;
        // A note already asking to cancel stops both entry points before any request.
        note.SetImportState(CNote::kCancelRequested);
        std::string address = "http://example.test/";
        std::vector<char> body;
        EXPECT_EQ(s.downloader->FetchWithRetry(address, body, true, &note),
                  CPageDownloader::kFailed);
        EXPECT_EQ(s.downloader->Fetch(address, body, &note), CPageDownloader::kFailed);
        EXPECT_TRUE(s.session->requests.empty());
    }
    {
        Scripted s;
        s.downloader->CloseAll();
        // CloseAll is permanent for this downloader.
        s.downloader->Open(false);  // does not revive it
        EXPECT_TRUE(s.downloader->IsClosed());
        std::string address = "http://example.test/";
        std::vector<char> body;
        EXPECT_EQ(s.downloader->Fetch(address, body, nullptr), CPageDownloader::kFailed);
        EXPECT_TRUE(s.session->requests.empty());
    }
}

// The pause is 60 s, but CloseAll after 100 ms ends it, so the test finishes quickly and only the
// first request was made.
TEST(PageDownloader, CancelInterruptsTheNotFoundPause) {
    DownloadSettings settings = QuickSettings();
    settings.notFoundPauseMs = 60000;
    Scripted s(settings);
    s.session->fallback = ScriptedSession::Answer(404);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s.downloader->CloseAll();
    });
    std::string address = "http://example.test/";
    std::vector<char> body;
    EXPECT_EQ(s.downloader->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kFailed);
    canceller.join();
    EXPECT_EQ(s.session->requests.size(), 1u);
}

TEST(PageDownloader, ChooseLocalName) {
    struct Case {
        const char* address;
        bool webPage;
        const char* name;
        bool webPageAfter;
    };
    // No path or only a query gives index.htm. Page extensions keep the name as it is. Script-like
    // extensions such as php3, asp and CGI, or no extension on a web page, get .htm added and mark
    // the result as a web page. The query is kept in a name without an extension but dropped after
    // one. Other files keep their name and stay non-pages.
    const Case cases[] = {
        {"http://example.test/dir/", true, "index.htm", true},
        {"http://example.test", false, "index.htm", false},
        {"http://example.test/?page=2", true, "index.htm", true},
        {"http://example.test/a/page.html", true, "page.html", true},
        {"http://example.test/a/Page.HTM#top", true, "Page.HTM", true},
        {"http://example.test/doc.xml", true, "doc.xml", true},
        {"http://example.test/arch.mhtml", true, "arch.mhtml", true},
        {"http://example.test/article", true, "article.htm", true},
        {"http://example.test/index.php3", true, "index.php3.htm", true},
        {"http://example.test/show.asp?id=7&x=1", true, "show.asp.htm", true},
        {"http://example.test/show.asp?id=7", false, "show.asp.htm", true},
        {"http://example.test/run.CGI", false, "run.CGI.htm", true},
        {"http://example.test/search?q=x", true, "search?q=x.htm", true},
        {"http://example.test/pics/photo.png?size=2", false, "photo.png", false},
        {"http://example.test/files/report.pdf", false, "report.pdf", false},
        {"example.test/files/report.pdf", false, "report.pdf", false},
        {"http://example.test/files/README", false, "README", false},
    };
    for (const Case& c : cases) {
        std::string name;
        bool webPage = c.webPage;
        CPageDownloader::ChooseLocalName(c.address, name, webPage);
        EXPECT_EQ(name, c.name) << c.address;
        EXPECT_EQ(webPage, c.webPageAfter) << c.address;
    }
}

// --- Against a local server, through libcurl ---

std::unique_ptr<CPageDownloader> RealDownloader(DownloadSettings settings = QuickSettings(),
                                                const std::string& caFile = {},
                                                const std::string& proxy = {}) {
    // With an empty CA file the test server's certificate is not trusted, as the Https test shows.
    auto session = std::make_unique<CurlHttpSession>();
    session->SetExtraCaFile(caFile);
    session->SetProxy(proxy);
    return std::make_unique<CPageDownloader>(std::move(session), settings);
}

TEST(PageDownloaderNetwork, FetchesAWholeLargePage) {
    TestHttpServer server;
    std::string page(1'500'000, 'p');
    // A letter every 1000 bytes lets the comparison catch chunks that are missing, repeated or out
    // of order.
    for (std::size_t i = 0; i < page.size(); i += 1000) page[i] = static_cast<char>('a' + i % 26);
    server.Serve("/big.htm", 200, "text/html", page);
    server.Start();
    auto downloader = RealDownloader();
    // No scheme: it gains "http://"; the fragment stays in the caller's address only.
    std::string address = "127.0.0.1:" + std::to_string(server.Port()) + "/big.htm#section";
    std::vector<char> body;
    EXPECT_EQ(downloader->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kOk);
    EXPECT_EQ(address, server.Url("/big.htm#section"));
    // EXPECT_TRUE keeps a failure from printing both 1.5 MB strings.
    EXPECT_TRUE(Text(body) == page);
    EXPECT_EQ(downloader->LastStatus(), 200);
}

TEST(PageDownloaderNetwork, FollowsRedirects) {
    TestHttpServer other;
    other.Serve("/elsewhere/target.png", 200, "image/png", "other server");
    other.Start();
    TestHttpServer server;
    server.Serve("/dir/target.png", 200, "image/png", "target");
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        int status;
        std::string location;
        std::string finalAddress;
        std::string body;
    };
    // The Locations cover a relative name, an absolute path, dot segments, a full URL, a
    // scheme-relative URL and another server. In each case the caller's address ends as the final
    // URL.
    const std::vector<Case> cases = {
        {302, "target.png", server.Url("/dir/target.png"), "target"},
        {301, "/dir/target.png", server.Url("/dir/target.png"), "target"},
        {303, "../dir/./target.png", server.Url("/dir/target.png"), "target"},
        {307, server.Url("/dir/target.png"), server.Url("/dir/target.png"), "target"},
        {308, "//" + hostPort + "/dir/target.png", server.Url("/dir/target.png"), "target"},
        {302, other.Url("/elsewhere/target.png"), other.Url("/elsewhere/target.png"),
         "other server"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        server.Serve("/dir/start" + std::to_string(i), cases[i].status, "text/html", "moved",
                     {{"Location", cases[i].location}});
    }
    // Started only after every /dir/startN route is registered.
    server.Start();
    auto downloader = RealDownloader();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string address = server.Url("/dir/start" + std::to_string(i));
        std::vector<char> body;
        EXPECT_EQ(downloader->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kOk)
            << c.location;
        EXPECT_EQ(address, c.finalAddress) << c.location;
        EXPECT_EQ(Text(body), c.body) << c.location;
    }
}

TEST(PageDownloaderNetwork, RedirectLoopEndsWhenTheAttemptsAreUsedUp) {
    TestHttpServer server;
    server.Serve("/loop", 302, "text/html", "", {{"Location", "/loop"}});
    server.Start();
    auto downloader = RealDownloader();
    std::string address = server.Url("/loop");
    std::vector<char> body;
    EXPECT_EQ(downloader->FetchWithRetry(address, body, true, nullptr),
              CPageDownloader::kRedirected);
    EXPECT_EQ(downloader->LastMessage(), 33143);
    // Each hop uses one of the three attempts.
    EXPECT_EQ(server.RequestCount("/loop"), 3);
}

TEST(PageDownloaderNetwork, NotFoundIsRetried) {
    TestHttpServer server;
    server.Serve("/missing.htm", 404, "text/html", "gone");
    server.Start();
    auto downloader = RealDownloader();
    std::string address = server.Url("/missing.htm");
    std::vector<char> body;
    EXPECT_EQ(downloader->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kNotFound);
    EXPECT_EQ(downloader->LastMessage(), 33144);
    // The 1 ms pause from QuickSettings keeps the three tries fast.
    EXPECT_EQ(server.RequestCount("/missing.htm"), 3);
}

TEST(PageDownloaderNetwork, BodyOverTheLimit) {
    TestHttpServer server;
    server.Server().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        // The provider sends 16 KiB pieces for ever, so only the 200000-byte limit ends the
        // transfer.
        res.set_chunked_content_provider("text/html", [](std::size_t, httplib::DataSink& sink) {
            const std::string piece(16384, 'z');
            return sink.write(piece.data(), piece.size());
        });
    });
    server.Start();
    DownloadSettings settings = QuickSettings();
    settings.maxBodyBytes = 200000;
    auto downloader = RealDownloader(settings);
    std::string address = server.Url("/endless");
    std::vector<char> body;
    EXPECT_EQ(downloader->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kFailed);
    EXPECT_EQ(downloader->LastMessage(), 33262);
    EXPECT_TRUE(body.empty());
    // An oversized body is not retried, and what was received is dropped.
    EXPECT_EQ(server.RequestCount("/endless"), 1);
}

TEST(PageDownloaderNetwork, CancelDuringASlowBody) {
    TestHttpServer server;
    server.Server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html",
                                         [&](std::size_t offset, httplib::DataSink& sink) {
                                             // The first call sends 14 bytes. Later calls wait up
                                             // to 30 s unless the server is stopping, so shutdown
                                             // does not hang.
                                             if (offset == 0)
                                                 return sink.write("<html>a little", 14);
                                             server.SleepUnlessStopping(30000);
                                             return false;
                                         });
    });
    server.Start();
    // Runs twice: once cancelling through the note, once through CloseAll. Both must interrupt a
    // transfer already in progress.
    for (bool byNote : {false, true}) {
        auto downloader = RealDownloader();
        CNote note;
        note.SetImportState(CNote::kImporting);
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (byNote) {
                note.SetImportState(CNote::kCancelRequested);
            } else {
                downloader->CloseAll();
            }
        });
        std::string address = server.Url("/slow");
        std::vector<char> body;
        EXPECT_EQ(downloader->FetchWithRetry(address, body, true, &note), CPageDownloader::kFailed)
            << (byNote ? "note" : "CloseAll");
        canceller.join();
        EXPECT_TRUE(body.empty());
    }
}

TEST(PageDownloaderNetwork, DripFeedingServerIsDropped) {
    TestHttpServer server;
    server.Server().Get("/drip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html", [&](std::size_t, httplib::DataSink& sink) {
            // One byte every 250 ms is about 4 B/s, under the 100 B/s floor, so the transfer is
            // dropped after about a second. With attemptCount 1 there is no retry.
            server.SleepUnlessStopping(250);
            return !server.Stopping() && sink.write(".", 1);
        });
    });
    server.Start();
    DownloadSettings settings = QuickSettings();
    settings.lowSpeedBytes = 100;
    settings.lowSpeedSeconds = 1;
    settings.attemptCount = 1;
    auto downloader = RealDownloader(settings);
    std::string address = server.Url("/drip");
    std::vector<char> body;
    EXPECT_EQ(downloader->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kFailed);
    EXPECT_EQ(downloader->LastMessage(), 33145);
}

TEST(PageDownloaderNetwork, Https) {
    TestHttpServer server(true);
    server.Serve("/secure.htm", 200, "text/html", "over tls");
    server.Start();
    std::vector<char> body;
    {
        // With the server's CA file added the page loads; without it the TLS message is set and
        // the body emptied.
        auto trusting = RealDownloader(QuickSettings(), TestHttpServer::CaFile());
        std::string address = server.Url("/secure.htm");
        EXPECT_EQ(trusting->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kOk);
        EXPECT_EQ(Text(body), "over tls");
    }
    auto untrusting = RealDownloader();
    std::string address = server.Url("/secure.htm");
    EXPECT_EQ(untrusting->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kFailed);
    EXPECT_EQ(untrusting->LastMessage(), 33261);
    EXPECT_TRUE(body.empty());
}

TEST(PageDownloaderNetwork, AnswersAProxyThatAsksForCredentials) {
    TestHttpServer proxy;
    std::vector<std::string> authorizations;
    // The pattern ".*" routes every path to this handler. Without the expected credentials it
    // answers 407 with Proxy-Authenticate.
    proxy.Server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        authorizations.push_back(req.get_header_value("Proxy-Authorization"));
        if (req.get_header_value("Proxy-Authorization") != "Basic dTpwdw==") {  // u:pw
            res.status = 407;
            res.set_header("Proxy-Authenticate", "Basic realm=\"test\"");
            return;
        }
        res.set_content("proxied page", "text/html");
    });
    proxy.Start();
    DownloadSettings settings = QuickSettings();
    settings.proxyUser = "u";
    settings.proxyPassword = "pw";
    auto downloader = RealDownloader(settings, {}, proxy.BaseUrl());
    std::string address = proxy.Url("/page.htm");
    std::vector<char> body;
    EXPECT_EQ(downloader->FetchWithRetry(address, body, true, nullptr), CPageDownloader::kOk);
    EXPECT_EQ(Text(body), "proxied page");
    ASSERT_FALSE(authorizations.empty());
    // The first request carried no credentials and the last one carried them: they were sent only
    // after the proxy asked.
    EXPECT_EQ(authorizations.front(), "");
    EXPECT_EQ(authorizations.back(), "Basic dTpwdw==");
}

}  // namespace
}  // namespace tessely
