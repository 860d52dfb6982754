#include "content/CPageDownloader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <string_view>
#include <thread>

#include "content/Url.h"
#include "model/CAppOption.h"
#include "model/CNote.h"

namespace tessely {
namespace {

// Message numbers of the download failures.
constexpr int kMsgBadAddress = 33141;
constexpr int kMsgAuthRequired = 33142;
constexpr int kMsgTooManyRedirects = 33143;
constexpr int kMsgNotFound = 33144;
constexpr int kMsgFailed = 33145;
constexpr int kMsgCertificate = 33261;
constexpr int kMsgTooLarge = 33262;

// Addresses that begin with one of these already name their scheme; anything else is
// taken as a web address typed without one.
constexpr std::array<std::string_view, 10> kKnownPrefixes = {
    "http://", "https://", "file://", "ftp://", "gopher://",
    "mailto:", "news:",    "telnet:", "wais:",  "mk:"};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool HasKnownPrefix(std::string_view address) {
    const std::string lower = Lower(address.substr(0, 16));
    return std::any_of(kKnownPrefixes.begin(), kKnownPrefixes.end(),
                       [&](std::string_view p) { return lower.starts_with(p); });
}

std::string WithoutFragment(const std::string& address) {
    return address.substr(0, address.find('#'));
}

// Bytes that may not appear raw in a request line: escaped, everything else (including
// escapes already present) kept, so that an address is never encoded twice.
std::string EscapeUnsafe(std::string_view s) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
            c == '`' || c == '{' || c == '|' || c == '}') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

bool ValidHost(std::string_view host) {
    if (host.empty()) return false;
    for (char ch : host) {
        const auto c = static_cast<unsigned char>(ch);
        // Letters, digits, "-", ".", "_", IPv6 literals and international names; no
        // user information, spaces or path characters.
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == ':' || c == '[' ||
              c == ']' || c >= 0x80))
            return false;
    }
    return true;
}

// The address a request is sent to: scheme, host, port, path and query of a parsed
// http or https address. User information in the address is never sent on.
bool RequestUrl(const std::string& address, std::string& out) {
    Url url;
    if (!ParseUrl(address, url)) return false;
    if (url.scheme != "http" && url.scheme != "https") return false;
    if (!ValidHost(url.host) || url.port < 0 || url.port > 65535) return false;
    out = url.scheme + "://" + url.host;  // an IPv6 literal keeps its brackets
    if (url.port != 0) out += ":" + std::to_string(url.port);
    out += url.path.empty() ? std::string("/") : EscapeUnsafe(url.path);
    if (!url.query.empty()) out += "?" + EscapeUnsafe(url.query);
    return true;
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

DownloadSettings DownloadSettings::FromOptions(const CAppOption& options) {
    DownloadSettings s;
    const ConnectionSettings& c = options.m_connection;
    s.attemptCount = c.m_attemptCount;
    s.retryWithoutLimit = c.m_retryWithoutLimit;
    // The check box decides whether the stored name and password are used at all.
    if (c.m_proxyAuthentication) {
        s.proxyUser = c.m_proxyUserName;
        s.proxyPassword = c.m_proxyPassword;
    }
    s.maxBodyBytes = options.m_maxDownloadBytes > 0
                         ? static_cast<std::uint64_t>(options.m_maxDownloadBytes)
                         : static_cast<std::uint64_t>(CAppOption::kDefaultMaxDownloadBytes);
    return s;
}

CPageDownloader::CPageDownloader(std::unique_ptr<HttpSession> session, DownloadSettings settings)
    : m_session(std::move(session)), m_settings(std::move(settings)) {}

int CPageDownloader::Open(bool fromCache) {
    // A closed downloader stays closed: a cancel that arrives while the retry loop
    // reopens without the cache must not be forgotten.
    m_fromCache = fromCache;
    return 0;
}

void CPageDownloader::CloseAll() { m_closed.store(true); }

bool CPageDownloader::Cancelled(const CNote* note) const {
    return m_closed.load() || (note && note->GetImportState() == CNote::kCancelRequested);
}

int CPageDownloader::MessageForResult(int result) {
    switch (result) {
        case kBadAddress: return kMsgBadAddress;
        case kAuthRequired: return kMsgAuthRequired;
        case kRedirected: return kMsgTooManyRedirects;
        case kNotFound: return kMsgNotFound;
        default: return kMsgFailed;
    }
}

int CPageDownloader::Fetch(std::string& address, std::vector<char>& body, const CNote* note) {
    body.clear();
    m_status = 0;
    m_contentType.clear();
    m_overBodyLimit = false;
    m_detail.clear();
    auto finish = [this](int result, int message = 0) {
        m_message = result == kOk ? 0 : (message ? message : MessageForResult(result));
        return result;
    };
    if (Cancelled(note)) return finish(kFailed);

    // Typed addresses often come with stray blanks around them.
    const size_t first = address.find_first_not_of(" \t\r\n");
    address.erase(0, first == std::string::npos ? address.size() : first);
    address.erase(address.find_last_not_of(" \t\r\n") + 1);
    if (!HasKnownPrefix(address)) address.insert(0, "http://");
    const std::string target = WithoutFragment(address);
    std::string url;
    // A web capture reads web addresses only: file:, ftp: and the rest are refused.
    if (!RequestUrl(target, url)) return finish(kBadAddress);

    // There is no browser cache to read from: the cache answers "not there" at once.
    if (m_fromCache) return finish(kNotInCache);

    HttpRequest request;
    request.url = url;
    request.connectTimeoutMs = m_settings.connectTimeoutMs;
    request.maxBodyBytes = std::min(m_settings.maxBodyBytes, m_bodyLimit);
    request.lowSpeedBytes = m_settings.lowSpeedBytes;
    request.lowSpeedSeconds = m_settings.lowSpeedSeconds;
    request.cancelled = [this, note] { return Cancelled(note); };
    request.progress = m_progress;
    // Once a proxy has asked for the credentials, later requests of this download carry
    // them from the start instead of paying for a refusal each time.
    if (m_proxyAskedForCredentials) {
        request.proxyUser = m_settings.proxyUser;
        request.proxyPassword = m_settings.proxyPassword;
    }

    HttpResponse response = m_session->Get(request);
    // 407 is the proxy's question; 401 is the origin server's and is never answered with
    // the proxy's password.
    if (response.error == HttpResponse::Error::None && response.status == 407 &&
        request.proxyUser.empty() && !m_settings.proxyUser.empty() && !Cancelled(note)) {
        m_proxyAskedForCredentials = true;
        request.proxyUser = m_settings.proxyUser;
        request.proxyPassword = m_settings.proxyPassword;
        response = m_session->Get(request);
    }

    if (response.error != HttpResponse::Error::None || Cancelled(note)) {
        m_status = response.status;
        if (Cancelled(note)) return finish(kFailed);
        m_detail = response.errorText;
        switch (response.error) {
            case HttpResponse::Error::TooLarge:
                m_overBodyLimit = m_bodyLimit < m_settings.maxBodyBytes;
                return finish(kFailed, kMsgTooLarge);
            case HttpResponse::Error::Tls: return finish(kFailed, kMsgCertificate);
            case HttpResponse::Error::BadAddress: return finish(kBadAddress);
            default: return finish(kFailed);
        }
    }

    m_status = response.status;
    const int status = response.status;
    if (status != 200) m_detail = "HTTP " + std::to_string(status);
    if (status == 200) {
        body = std::move(response.body);
        m_contentType = std::move(response.contentType);
        return finish(kOk);
    }
    if (IsRedirect(status)) {
        if (response.location.empty()) return finish(kFailed);
        // Resolved against the address actually requested, so that a relative or
        // scheme-relative location keeps our scheme, host and port.
        std::string next = CombineUrl(target, response.location);
        std::string checked;
        // A redirect to anything but a web address ends the download as a bad address;
        // the caller's address stays the one that was asked for.
        if (!RequestUrl(WithoutFragment(next), checked)) return finish(kBadAddress);
        address = std::move(next);
        return finish(kRedirected);
    }
    if (status == 404 || status == 408 || status == 504) {
        if (!Pause(note)) return finish(kFailed);
        return finish(kNotFound);
    }
    if (status == 401 || status == 407) return finish(kAuthRequired);
    return finish(kFailed);
}

bool CPageDownloader::Pause(const CNote* note) const {
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(std::max(0L, m_settings.notFoundPauseMs));
    while (!Cancelled(note)) {
        const auto now = steady_clock::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, milliseconds(20)));
    }
    return false;
}

int CPageDownloader::FetchWithRetry(std::string& address, std::vector<char>& body,
                                    bool followRedirects, const CNote* note) {
    std::int64_t remaining = m_settings.attemptCount;
    int result = kFailed;
    m_status = 0;
    m_message = MessageForResult(kFailed);
    while ((remaining > 0 || m_settings.retryWithoutLimit) && !Cancelled(note)) {
        result = Fetch(address, body, note);
        if (result == kNotInCache) {
            // Only the first attempt asks the cache, and its answer costs no attempt:
            // with a single attempt allowed a fresh capture still reaches the network.
            m_fromCache = false;
            continue;
        }
        if (remaining > 0) --remaining;
        if (result == kNotFound || (result == kRedirected && followRedirects)) continue;
        break;
    }
    return result;
}

void CPageDownloader::ChooseLocalName(const std::string& address, std::string& name,
                                      bool& isWebPage) {
    std::string text = WithoutFragment(address);
    if (!HasKnownPrefix(text)) text.insert(0, "http://");
    std::string path;
    std::string query;
    Url url;
    if (ParseUrl(text, url)) {
        path = url.path;
        query = url.query;
    } else {
        path = text;
    }
    name = path.substr(path.find_last_of("/\\") + 1);
    if (name.empty()) {
        name = "index.htm";
        return;
    }
    // A name with an extension before its query ("page.asp?id=1") drops the query; one
    // without ("search?q=x") keeps it, as the query is all that tells such pages apart.
    if (!query.empty() && name.find('.', 1) == std::string::npos) name += "?" + query;

    const size_t lastDot = name.rfind('.');
    const std::string ext =
        lastDot == std::string::npos ? std::string() : Lower(name.substr(lastDot));
    static constexpr std::array<std::string_view, 6> kPageExtensions = {".htm",  ".html",  ".mht",
                                                                        ".mhtm", ".mhtml", ".xml"};
    static constexpr std::array<std::string_view, 4> kScriptExtensions = {".asp", ".cgi", ".php",
                                                                          ".php3"};
    auto in = [&](const auto& list) {
        return std::find(list.begin(), list.end(), std::string_view(ext)) != list.end();
    };
    if (isWebPage) {
        if (ext.find('#') == std::string::npos && !in(kPageExtensions)) name += ".htm";
    } else if (in(kScriptExtensions)) {
        name += ".htm";
        isWebPage = true;
    }
}

}  // namespace tessely
