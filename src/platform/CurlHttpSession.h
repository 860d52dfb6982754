#pragma once
// HttpSession on libcurl's easy interface. One easy handle per session, kept for the
// session's life so that its connection cache keeps connections alive between the
// requests of one download. A session is used by one thread at a time.

#include <memory>
#include <string>

#include "content/HttpSession.h"

typedef void CURL;

namespace tessely {

class CurlHttpSession : public HttpSession {
public:
    CurlHttpSession();
    ~CurlHttpSession() override;
    CurlHttpSession(const CurlHttpSession&) = delete;
    CurlHttpSession& operator=(const CurlHttpSession&) = delete;

    HttpResponse Get(const HttpRequest& request) override;

    // Certificates in this PEM file are trusted in place of the system's bundle file (the
    // system's certificate folder still counts). Only tests set it, to reach a server
    // with a self-signed certificate; empty: the system store alone.
    void SetExtraCaFile(std::string path) { m_extraCaFile = std::move(path); }
    // A proxy ("http://host:port") used instead of the one the environment names;
    // empty: the environment's (http_proxy, https_proxy, no_proxy), as libcurl does.
    void SetProxy(std::string proxy) { m_proxy = std::move(proxy); }

private:
    CURL* m_curl = nullptr;
    std::string m_extraCaFile;
    std::string m_proxy;
};

// The session the download code uses in production.
std::unique_ptr<HttpSession> MakeHttpSession();

}  // namespace tessely
