#pragma once
// The native-messaging host: takes the browser extension's requests, checks them, hands them
// to the running Tessely over its local socket (starting Tessely when nothing listens) and
// answers the extension with the outcome.
//
// A request is an instance message (platform/InstanceMessage.h) of one of the browser's
// kinds: "AddNoteFromIE" for a page, a link or a picture (with "page" for a page as the
// browser shows it), "AddSelectFromIE" for a selection, whose links are wanted. Only http and
// https addresses pass; a selection gives at most kMaxLinks pages.
//
// The answer is a JSON object: "outcome" is "queued" (Tessely took the pages), "refused"
// (the request or Tessely said no) or "failed" (Tessely could not be reached); "count" says
// how many pages went over, "dropped" how many links of a selection were left out, "started"
// is true when the host had to start Tessely, and "error" says why when nothing was queued.

#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/InstanceMessage.h"

namespace tessely::cli {

class NativeHost {
public:
    static constexpr std::size_t kMaxLinks = 500;

    struct Options {
        // The running instance's socket; empty: the user's default one.
        std::string socketPath;
        // The program started when nothing listens; empty: never start one.
        std::string appPath;
        // How long a started Tessely may take to listen.
        std::chrono::milliseconds startWait = std::chrono::seconds(30);
        // How long one message may take to be taken.
        int sendTimeoutMs = 10000;
    };

    struct Outcome {
        std::string outcome;  // "queued", "refused", "failed"
        std::string error;
        std::size_t count = 0;
        std::size_t dropped = 0;
        bool started = false;
        // The body was not a message at all (not sent to the browser).
        bool malformed = false;

        std::string ToJson() const;
    };

    explicit NativeHost(Options options) : m_options(std::move(options)) {}

    // The messages for Tessely that one request body stands for (without the closing
    // StartImport), or a refusal in why; malformed, when given, tells a body that is not a
    // message at all. dropped counts the selection's links left out.
    static bool Translate(std::string_view body, std::vector<InstanceMessage>& messages,
                          std::size_t& dropped, std::string& why, bool* malformed = nullptr);
    // Handles one request body.
    Outcome Handle(std::string_view body);
    // Serves frames until the browser closes the pipe; a malformed frame is answered with an
    // error and ends the exchange. Returns the process's exit status.
    int Run(std::istream& in, std::ostream& out);

    // The tessely program beside this one, else on PATH; empty when there is none.
    static std::string FindApplication();

private:
    Outcome Deliver(const std::vector<InstanceMessage>& messages);
    bool StartApplication(std::string& error, int& pid);

    Options m_options;
};

}  // namespace tessely::cli
