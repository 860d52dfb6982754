/*
 * Serves the browser as a native-messaging host. Run reads frames in a loop and gives each to
 * Handle. Translate decodes the request, accepts only page and selection requests for web
 * addresses, and turns a selection into one add-note message per distinct link. Deliver sends
 * those messages and then a start-import message over the instance socket, starting the
 * application once if nothing answers the first message. Each frame gets one JSON answer from
 * Outcome::ToJson, and a framing error or an undecodable request ends the loop after its answer.
 */
#include "cli/NativeHost.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <set>
#include <thread>
#include <utility>

#include "cli/JsonWriter.h"
#include "cli/NativeFrame.h"
#include "content/PageScanner.h"
#include "content/Url.h"
#include "platform/InstanceClient.h"
#include "platform/InstanceSocket.h"
#include "platform/Spawn.h"

extern char** environ;

namespace tessely::cli {

namespace {

using Kind = InstanceMessage::Kind;
using Clock = std::chrono::steady_clock;

// The pause between tries to reach a freshly started instance; waitpid is checked at the same
// pace.
constexpr auto kStartPoll = std::chrono::milliseconds(200);
// Addresses quoted in an answer are cut here: the browser shows the answer, not a page.
constexpr std::size_t kMaxQuotedBytes = 200;

// Text longer than kMaxQuotedBytes is cut back to a UTF-8 character start: the loop steps left
// past continuation bytes (10xxxxxx) so no multi-byte character is split, then "..." is appended.
std::string Quote(const std::string& text) {
    if (text.size() <= kMaxQuotedBytes) return text;
    std::size_t cut = kMaxQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

// An http or https address with a host and nothing a browser would have escaped.
bool IsWebAddress(const std::string& text) {
    Url url;
    if (!ParseUrl(text, url) || (url.scheme != "http" && url.scheme != "https")) return false;
    if (url.host.empty()) return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// Stores the reason and returns false, so a caller can refuse in a single return statement.
bool Refuse(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// The pages a selection's HTML links to, each once, in order, at most NativeHost::kMaxLinks.
void LinksOf(const std::string& html, const std::string& base,
             std::vector<InstanceMessage>& messages, std::size_t& dropped) {
    // Duplicates are skipped before the limit check, so only distinct addresses past the limit
    // count toward dropped.
    std::set<std::string> seen;
    for (auto& [address, text] : CollectLinks(html, base)) {
        if (!IsWebAddress(address) || !seen.insert(address).second) continue;
        if (messages.size() >= NativeHost::kMaxLinks) {
            ++dropped;
            continue;
        }
        // Each link becomes its own add-note message that carries the link's text.
        messages.push_back(InstanceMessage::MakeAddNoteFromIE(address, std::move(text), 0));
    }
}

}  // namespace

// count and dropped are written as unsigned numbers; dropped and error appear only when set, while
// started is always present.
std::string NativeHost::Outcome::ToJson() const {
    JsonWriter json;
    json.BeginObject();
    json.Field("outcome", outcome);
    json.Field("count", static_cast<std::uint64_t>(count));
    if (dropped > 0) json.Field("dropped", static_cast<std::uint64_t>(dropped));
    json.Key("started");
    json.Bool(started);
    if (!error.empty()) json.Field("error", error);
    json.EndObject();
    return json.Text();
}

// Resets its outputs first; only a body that fails to decode sets *malformed, so other refusals
// let Run keep reading.
bool NativeHost::Translate(std::string_view body, std::vector<InstanceMessage>& messages,
                           std::size_t& dropped, std::string& why, bool* malformed) {
    messages.clear();
    dropped = 0;
    if (malformed) *malformed = false;
    // Checked before decoding, so an oversized body is refused without being parsed.
    if (body.size() > InstanceMessage::kMaxLineBytes) {
        return Refuse(why, "the request is larger than Tessely takes (" +
                               std::to_string(InstanceMessage::kMaxLineBytes / (1024 * 1024)) +
                               " MiB)");
    }
    std::string error;
    std::optional<InstanceMessage> request = InstanceMessage::Decode(body, &error);
    if (!request) {
        if (malformed) *malformed = true;
        return Refuse(why, "not a request Tessely understands: " + error);
    }
    if (request->kind != Kind::AddNoteFromIE && request->kind != Kind::AddSelectFromIE) {
        return Refuse(why, "the browser may send only pages, links, pictures and selections");
    }
    if (!IsWebAddress(request->url)) {
        return Refuse(why,
                      "only web addresses (http, https) can be added, not " + Quote(request->url));
    }
    // Selections and type-3 requests are expanded into links and must yield at least one; types 0
    // and 2 pass through as the single message, but a type-2 request carrying a page is refused.
    if (request->kind == Kind::AddSelectFromIE) {
        LinksOf(request->html, request->url, messages, dropped);
    } else if (request->type == 3) {
        // The title holds HTML whose links are wanted.
        LinksOf(request->title, request->url, messages, dropped);
    } else if (request->type == 0 || request->type == 2) {
        if (!request->page.empty() && request->type != 0) {
            return Refuse(why, "only a web page can be sent as shown");
        }
        messages.push_back(std::move(*request));
        return true;
    } else {
        return Refuse(why, "unknown request type " + std::to_string(request->type));
    }
    if (messages.empty()) return Refuse(why, "the selection holds no links to web pages");
    return true;
}

NativeHost::Outcome NativeHost::Handle(std::string_view body) {
    std::vector<InstanceMessage> messages;
    Outcome result;
    std::string why;
    // Translate fills result.dropped and result.malformed directly; on success dropped is copied
    // into the delivery's Outcome so the answer still reports the links that were left out.
    if (!Translate(body, messages, result.dropped, why, &result.malformed)) {
        result.outcome = "refused";
        result.error = why;
        return result;
    }
    Outcome delivered = Deliver(messages);
    delivered.dropped = result.dropped;
    return delivered;
}

NativeHost::Outcome NativeHost::Deliver(const std::vector<InstanceMessage>& messages) {
    Outcome result;
    // An empty socketPath means the default socket path; if no default can be found, the whole
    // request fails.
    std::string path = m_options.socketPath;
    if (path.empty()) {
        std::string error;
        path = InstanceSocket::DefaultSocketPath(&error);
        if (path.empty()) {
            result.outcome = "failed";
            result.error = error;
            return result;
        }
    }
    const auto send = [&](const InstanceMessage& message) {
        return InstanceClient::Send(message, m_options.sendTimeoutMs, path);
    };

    // The start-import message goes after every add-note message and is not counted, so count is
    // the number of add-note messages accepted.
    std::vector<InstanceMessage> all = messages;
    all.push_back(InstanceMessage::MakeStartImport());
    for (std::size_t i = 0; i < all.size(); ++i) {
        InstanceClient::Result sent = send(all[i]);
        // Only the first message can start the application: a NoInstance answer to any later
        // message falls through to the failure below.
        if (sent.outcome == InstanceClient::Outcome::NoInstance && i == 0 && !result.started) {
            std::string error;
            int pid = -1;
            if (!StartApplication(error, pid)) {
                result.outcome = "failed";
                result.error = error;
                return result;
            }
            result.started = true;
            // Only a connection that nobody took is tried again: the message has not gone.
            const auto deadline = Clock::now() + m_options.startWait;
            bool exited = false;
            while (sent.outcome == InstanceClient::Outcome::NoInstance && Clock::now() < deadline) {
                std::this_thread::sleep_for(kStartPoll);
                int status = 0;
                // Once the child has been reaped, one last send decides: success means another
                // instance took over; otherwise the child's exit status, or "killed", is reported.
                if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) {
                    // It may have found another instance that started meanwhile and handed
                    // over to it: one more try tells.
                    exited = true;
                    sent = send(all[i]);
                    if (sent.outcome == InstanceClient::Outcome::NoInstance) {
                        result.outcome = "failed";
                        result.error = "Tessely ended while starting (" +
                                       (WIFEXITED(status)
                                            ? "exit status " + std::to_string(WEXITSTATUS(status))
                                            : std::string("killed")) +
                                       ")";
                        return result;
                    }
                    break;
                }
                sent = send(all[i]);
            }
            // The deadline passed with no instance answering; a startWait of 5000 ms is reported
            // as "5 seconds".
            if (sent.outcome == InstanceClient::Outcome::NoInstance) {
                result.outcome = "failed";
                result.error = "Tessely did not start within " +
                               std::to_string(m_options.startWait.count() / 1000) + " seconds";
                return result;
            }
        }
        // Any refusal or failure stops at once; messages already accepted are not taken back.
        if (sent.outcome == InstanceClient::Outcome::Refused) {
            result.outcome = "refused";
            result.error = "Tessely refused the request";
            return result;
        }
        if (!sent.Accepted()) {
            result.outcome = "failed";
            result.error = sent.error.empty() ? "Tessely could not be reached" : sent.error;
            return result;
        }
        if (i + 1 < all.size()) ++result.count;
    }
    result.outcome = "queued";
    return result;
}

bool NativeHost::StartApplication(std::string& error, int& pid) {
    if (m_options.appPath.empty()) {
        error = "Tessely is not running and could not be found to start it";
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    // The host's standard output is the browser's pipe: Tessely must never write into it.
    // Its own session keeps it alive when the browser ends the host.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // The host ignores SIGPIPE; Tessely starts with the default handling.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // With POSIX_SPAWN_SETSIGDEF set below, only the signals in this set are reset, and SIGPIPE is
    // the only one listed.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    std::string program = m_options.appPath;
    // The program path is the only argument, so the application starts with no options.
    char* argv[] = {program.data(), nullptr};
    // posix_spawn returns an error number instead of setting errno, hence strerror(failure).
    const int failure = ::posix_spawn(&pid, program.c_str(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        error = "cannot start " + program + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

// Prefers an executable named tessely in the same folder as this program, found through
// /proc/self/exe, and otherwise searches PATH.
std::string NativeHost::FindApplication() {
    char self[4096];
    // One byte of the buffer is held back; readlink adds no terminator, so n is used as the
    // length.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            const std::string beside = path.substr(0, slash + 1) + "tessely";
            if (::access(beside.c_str(), X_OK) == 0) return beside;
        }
    }
    return FindOnPath("tessely");
}

int NativeHost::Run(std::istream& in, std::ostream& out) {
    std::string body;
    for (;;) {
        const NativeFrame::Status status = NativeFrame::Read(in, body);
        // End is the only clean exit; every other framing status is answered with a refusal and
        // ends the host with 1.
        if (status == NativeFrame::Status::End) return 0;
        if (status != NativeFrame::Status::Ok) {
            Outcome refused;
            refused.outcome = "refused";
            refused.error = NativeFrame::Describe(status);
            NativeFrame::Write(out, refused.ToJson());
            return 1;
        }
        const Outcome outcome = Handle(body);
        // A failed write means the browser's pipe is gone, so the loop stops.
        if (!NativeFrame::Write(out, outcome.ToJson())) return 1;
        // What is not even a message leaves the stream in doubt: stop reading it.
        if (outcome.malformed) return 1;
    }
}

}  // namespace tessely::cli
