#pragma once
// The HTTP client the download code needs, as an interface: the platform layer
// implements it on libcurl, tests may fake it. One session serves one download
// thread and reuses its connections between requests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessely {

struct HttpRequest {
    std::string url;  // absolute http:// or https:// address without fragment
    // Proxy credentials are sent only when set here (after a proxy asked for them).
    std::string proxyUser;
    std::string proxyPassword;
    long connectTimeoutMs = 4000;
    // A body growing past this ends the transfer with Error::TooLarge.
    std::uint64_t maxBodyBytes = 64ull * 1024 * 1024;
    // Headers larger than this in all end the transfer with Error::Protocol.
    std::uint64_t maxHeaderBytes = 256 * 1024;
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds is dropped
    // (Error::Timeout): servers that drip bytes must not hold a thread for ever.
    long lowSpeedBytes = 64;
    long lowSpeedSeconds = 30;
    // Polled during the transfer (at least once a second, even while blocked);
    // true ends it with Error::Cancelled.
    std::function<bool()> cancelled;
    // Called as body bytes arrive: bytes so far and the announced total (0 if unknown).
    std::function<void(std::uint64_t received, std::uint64_t total)> progress;
};

struct HttpResponse {
    enum class Error {
        None,
        Cancelled,
        TooLarge,
        Tls,
        Connect,
        Timeout,
        BadAddress,
        Protocol,
        Other
    };
    Error error = Error::None;
    std::string errorText;  // the transport's own words, for logs and messages
    int status = 0;         // the final status code; redirects are never followed here
    std::string location;   // the Location header as sent, if any
    std::string contentType;
    std::vector<char> body;
};

class HttpSession {
public:
    virtual ~HttpSession() = default;
    virtual HttpResponse Get(const HttpRequest& request) = 0;
};

}  // namespace tessely
