#include "platform/CurlHttpSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

namespace tessely {
namespace {

constexpr const char* kUserAgent = "Tessely/0.1";

void GlobalInit() {
    // A function-local static runs once even when several download threads start
    // their first session at the same moment.
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)rc;
}

// What the callbacks of one transfer share.
struct Transfer {
    CURL* curl = nullptr;
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    std::uint64_t headerBytes = 0;
    bool tooLarge = false;
    bool headersTooLarge = false;
    bool cancelled = false;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->headerBytes += n;
    if (t->headerBytes > t->request->maxHeaderBytes) {
        t->headersTooLarge = true;
        return 0;
    }
    std::string_view line(data, n);
    // Each answer (an interim 1xx, an authentication round) starts with its status
    // line; only the last answer's headers count.
    if (StartsWithNoCase(line, "HTTP/")) {
        t->response->location.clear();
        t->response->contentType.clear();
        return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return n;
    std::string_view name = Trim(line.substr(0, colon));
    std::string_view value = Trim(line.substr(colon + 1));
    if (name.size() == 8 && StartsWithNoCase(name, "location")) {
        t->response->location.assign(value);
    } else if (name.size() == 12 && StartsWithNoCase(name, "content-type")) {
        t->response->contentType.assign(value);
    }
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::vector<char>& body = t->response->body;
    // CURLOPT_MAXFILESIZE only sees an announced length; chunked and compressed
    // bodies are bounded here. A short count makes libcurl stop the transfer.
    if (body.size() + n > t->request->maxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (body.empty() && announced > 0) {
        body.reserve(static_cast<size_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(announced), t->request->maxBodyBytes)));
    }
    body.insert(body.end(), data, data + n);
    if (t->request->progress) {
        t->request->progress(body.size(),
                             announced > 0 ? static_cast<std::uint64_t>(announced) : 0);
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->cancelled && t->request->cancelled()) {
        t->cancelled = true;
        return 1;
    }
    return 0;
}

HttpResponse::Error MapError(CURLcode code) {
    using E = HttpResponse::Error;
    switch (code) {
        case CURLE_OK: return E::None;
        case CURLE_ABORTED_BY_CALLBACK: return E::Cancelled;
        case CURLE_FILESIZE_EXCEEDED: return E::TooLarge;
        case CURLE_PEER_FAILED_VERIFICATION:  // also CURLE_SSL_CACERT
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return E::Tls;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:  // a handshake that failed before any certificate
            return E::Connect;
        case CURLE_OPERATION_TIMEDOUT: return E::Timeout;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return E::BadAddress;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3: return E::Protocol;
        default: return E::Other;
    }
}

}  // namespace

CurlHttpSession::CurlHttpSession() {
    GlobalInit();
    m_curl = curl_easy_init();
}

CurlHttpSession::~CurlHttpSession() {
    if (m_curl) curl_easy_cleanup(m_curl);
}

HttpResponse CurlHttpSession::Get(const HttpRequest& request) {
    HttpResponse response;
    if (!m_curl) {
        response.error = HttpResponse::Error::Other;
        response.errorText = "the HTTP client could not be started";
        return response;
    }
    // Reset drops every option of the previous request but keeps the connection
    // cache, so each request states all its options again.
    curl_easy_reset(m_curl);
    char errorBuffer[CURL_ERROR_SIZE];
    errorBuffer[0] = '\0';

    Transfer transfer;
    transfer.curl = m_curl;
    transfer.request = &request;
    transfer.response = &response;

    CURL* c = m_curl;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // several download threads
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // every coding libcurl can decode
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, request.connectTimeoutMs));
    if (request.lowSpeedBytes > 0 && request.lowSpeedSeconds > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, request.lowSpeedBytes);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.lowSpeedSeconds);
    }
    const auto maxBody = static_cast<curl_off_t>(std::min<std::uint64_t>(
        request.maxBodyBytes, static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max())));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, maxBody);

    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_extraCaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, m_extraCaFile.c_str());

    if (!m_proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, m_proxy.c_str());
    // The proxy credentials go to the proxy only (never into an Authorization header for
    // the origin server), and only when the caller has them for this request.
    if (!request.proxyUser.empty()) {
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    // The tunnel's "200 Connection established" is not the page's answer.
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode rc = curl_easy_perform(c);
    // The buffer and the transfer live on this stack: nothing may point at them once
    // the request is over (closing cached connections later can still report errors).
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);

    if (rc != CURLE_OK) {
        long connectCode = 0;
        curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (connectCode == 407 && !transfer.cancelled) {
            // The proxy refused to open a tunnel without credentials: that is an answer
            // the caller reacts to, like a 407 to a plain request.
            response.status = 407;
            response.body.clear();
            return response;
        }
        if (transfer.cancelled) {
            response.error = HttpResponse::Error::Cancelled;
        } else if (transfer.tooLarge) {
            response.error = HttpResponse::Error::TooLarge;
        } else if (transfer.headersTooLarge) {
            response.error = HttpResponse::Error::Protocol;
        } else {
            response.error = MapError(rc);
        }
        if (transfer.tooLarge) {
            response.errorText = "the body is larger than the limit";
        } else if (transfer.headersTooLarge) {
            response.errorText = "the headers are larger than the limit";
        } else {
            response.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        }
        response.body.clear();
        response.body.shrink_to_fit();
    }
    return response;
}

std::unique_ptr<HttpSession> MakeHttpSession() { return std::make_unique<CurlHttpSession>(); }

}  // namespace tessely
