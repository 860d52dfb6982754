// tessely-cli send-page, send-selection, send-files: hand pages, a selection's links or
// local files to the running Tessely, as the web browser does, and let it import them.

#include <filesystem>
#include <iterator>
#include <ostream>

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "content/Url.h"
#include "model/FileUtil.h"
#include "platform/InstanceClient.h"
#include "platform/InstanceMessage.h"

namespace tessely::cli {

namespace {

// The time each message's answer may take, for every Send of this file.
constexpr int kAnswerTimeoutMs = 5000;
// A selection's HTML beyond this is not sent: the receiver would refuse the line.
constexpr std::size_t kMaxSelectionBytes = InstanceMessage::kMaxLineBytes / 2;

// What the running Tessely can fetch: a web page or a local file given as a URL.
bool IsSendableAddress(const std::string& address) {
    // http and https pass through IsHttpUrl; any other address must parse and have the scheme
    // "file", so ftp and the rest are refused.
    Url url;
    return IsHttpUrl(address) || (ParseUrl(address, url) && url.scheme == "file");
}

// Maps the client's outcome to an exit code: Accepted gives kOk, NoInstance and any unlisted
// outcome give kNoInstance, and Refused gives kUsage with the receiver's error text.
int Send(CliStreams& io, const InstanceMessage& message) {
    const InstanceClient::Result result = InstanceClient::Send(message, kAnswerTimeoutMs);
    switch (result.outcome) {
        case InstanceClient::Outcome::Accepted: return kOk;
        case InstanceClient::Outcome::NoInstance:
            return Fail(io, kNoInstance, "Tessely is not running");
        case InstanceClient::Outcome::Refused:
            return Fail(io, kUsage, "Tessely refused the request: " + result.error);
        default: return Fail(io, kNoInstance, "Tessely did not answer: " + result.error);
    }
}

// Sends each message, then the start unless --no-start.
int SendAll(CliStreams& io, const std::vector<InstanceMessage>& messages, const CliArgs& args) {
    // Every message is encoded before any is sent, so a text that cannot be encoded stops the
    // command with nothing delivered.
    for (const InstanceMessage& message : messages) {
        if (message.Encode().empty()) return Fail(io, kUsage, "a text is not UTF-8 or too long");
    }
    // The first message that fails stops the loop; the later messages and the start are then not
    // sent.
    for (const InstanceMessage& message : messages) {
        if (int code = Send(io, message); code != kOk) return code;
    }
    if (args.options.count("no-start")) return kOk;
    return Send(io, InstanceMessage::MakeStartImport());
}

}  // namespace

// Every address gets the same --title, and with --file each message's type is 2 instead of 0. One
// bad address is a usage error before anything is sent.
int CmdSendPage(const CliArgs& args, CliStreams& io) {
    if (args.positional.empty()) return Usage(io, "send-page needs at least one address");
    const std::string title = args.Option("title").value_or("");
    const int type = args.options.count("file") ? 2 : 0;
    std::vector<InstanceMessage> messages;
    for (const std::string& address : args.positional) {
        if (!IsSendableAddress(address))
            return Usage(io, address + " is not an http, https or file address");
        messages.push_back(InstanceMessage::MakeAddNoteFromIE(address, title, type));
    }
    return SendAll(io, messages, args);
}

int CmdSendSelection(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 2) return Usage(io, "send-selection needs ADDRESS and HTML-FILE");
    if (!IsHttpUrl(args.positional[0]))
        return Usage(io, args.positional[0] + " is not an http or https address");
    const std::string& from = args.positional[1];
    std::string html;
    // "-" reads all of io.in with no bound; the size check below then refuses one that is too
    // large.
    if (from == "-") {
        html.assign(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
    } else {
        std::vector<char> data;
        std::string error;
        // The read is bounded one byte above the maximum, which is all the size check below needs
        // to see an oversized file.
        if (!ReadWholeFile(from, data, error, kMaxSelectionBytes + 1))
            return Fail(io, kBadFile, from + ": " + error);
        html.assign(data.begin(), data.end());
    }
    if (html.size() > kMaxSelectionBytes) return Fail(io, kBadFile, "the selection is too large");
    return SendAll(io,
                   {InstanceMessage::MakeAddSelectFromIE(args.positional[0],
                                                         args.Option("title").value_or(""), html)},
                   args);
}

// Unlike the other two commands this sends a single message, with every path in it, and no start
// message.
int CmdSendFiles(const CliArgs& args, CliStreams& io) {
    if (args.positional.empty()) return Usage(io, "send-files needs at least one file");
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.positional.size(); ++i) {
        std::error_code ec;
        const std::filesystem::path path =
            std::filesystem::absolute(args.positional[i], ec).lexically_normal();
        // A missing file, a directory, or a path whose absolute form or type cannot be found all
        // give the same "no such file" error.
        if (ec || !std::filesystem::is_regular_file(path, ec))
            return Fail(io, kBadFile, args.positional[i] + ": no such file");
        paths.push_back(path.string());
    }
    return Send(io, InstanceMessage::MakeAddNotesFromFiles(paths));
}

}  // namespace tessely::cli
