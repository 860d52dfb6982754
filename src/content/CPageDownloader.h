#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/HttpSession.h"

namespace tessely {

class CAppOption;
class CNote;

// What one download needs from the options.
struct DownloadSettings {
    std::int32_t attemptCount = 10;
    bool retryWithoutLimit = false;
    std::string proxyUser;  // empty: no proxy credentials
    std::string proxyPassword;
    std::uint64_t maxBodyBytes = 64ull * 1024 * 1024;
    long connectTimeoutMs = 4000;
    long lowSpeedBytes = 64;
    long lowSpeedSeconds = 30;
    // Pause after a "not found or timed out" answer before the next attempt.
    long notFoundPauseMs = 500;

    static DownloadSettings FromOptions(const CAppOption& options);
};

// The HTTP client of one download: a page and the resources captured from it.
class CPageDownloader {
public:
    enum Result {
        kOk = 0,
        kBadAddress = 2,    // not an http or https address, or it cannot be parsed
        kNotInCache = 4,    // asked for the cache: there is none, so the next try goes out
        kRedirected = 5,    // the address now holds the new location
        kFailed = 6,        // any other failure, or cancelled
        kNotFound = 8,      // 404, 408 or 504
        kAuthRequired = 9,  // 401, or 407 without (working) proxy credentials
    };

    CPageDownloader(std::unique_ptr<HttpSession> session, DownloadSettings settings);

    // fromCache: the first attempt asks the cache (see kNotInCache). Returns 0.
    int Open(bool fromCache);
    // Stops a transfer in progress from any thread; later fetches fail with kFailed.
    void CloseAll();
    bool IsClosed() const { return m_closed.load(); }

    // One attempt. address may gain "http://" or become a redirect target. note may
    // be null; when its import state becomes 4 (cancel requested) the attempt ends
    // with kFailed.
    int Fetch(std::string& address, std::vector<char>& body, const CNote* note);
    // Repeats Fetch as the settings allow; see the retry rules.
    int FetchWithRetry(std::string& address, std::vector<char>& body, bool followRedirects,
                       const CNote* note);

    // The HTTP status of the last answer, 0 if none.
    int LastStatus() const { return m_status; }
    // The Content-Type header of the last answer that brought a body, as sent.
    const std::string& LastContentType() const { return m_contentType; }
    // The message number describing the last failure: the table for the result, or a
    // more precise one (certificate, size limit) when the transport said so.
    int LastMessage() const { return m_message; }
    // What the last failure was in particular, for the user beside the message: the
    // server's status ("HTTP 503") or the transport's own words (refused, timed out, no
    // such host). Empty after a success.
    const std::string& LastDetail() const { return m_detail; }
    static int MessageForResult(int result);
    // Whether the last failure was a body over the SetBodyLimit limit, where that is
    // lower than the settings' own.
    bool LastWasOverBodyLimit() const { return m_overBodyLimit; }

    // A lower body limit for the fetches that follow (a capture's remaining room); the
    // settings' limit still applies.
    void SetBodyLimit(std::uint64_t bytes) { m_bodyLimit = bytes; }

    void SetProgress(std::function<void(std::uint64_t, std::uint64_t)> progress) {
        m_progress = std::move(progress);
    }

    // The file name a downloaded page is described by, and whether it is a web page.
    static void ChooseLocalName(const std::string& address, std::string& name, bool& isWebPage);

private:
    bool Cancelled(const CNote* note) const;
    // Waits the not-found pause; false when cancelled meanwhile.
    bool Pause(const CNote* note) const;

    std::unique_ptr<HttpSession> m_session;
    DownloadSettings m_settings;
    std::atomic<bool> m_closed{false};
    bool m_fromCache = false;
    // A proxy asked for credentials once: later requests send them at once.
    bool m_proxyAskedForCredentials = false;
    int m_status = 0;
    std::string m_contentType;
    int m_message = 0;
    std::string m_detail;
    std::uint64_t m_bodyLimit = UINT64_MAX;
    bool m_overBodyLimit = false;
    std::function<void(std::uint64_t, std::uint64_t)> m_progress;
};

}  // namespace tessely
