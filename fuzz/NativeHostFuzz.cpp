// libFuzzer target: any bytes as what a browser writes to the native-messaging host, read as
// frames and translated into messages for Tessely (nothing is sent). Besides not crashing:
// - no frame body is ever longer than the limit or than the bytes that came;
// - a refused request always says why;
// - every message it would send is a page with an http or https address that encodes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/NativeFrame.h"
#include "cli/NativeHost.h"
#include "content/Url.h"

using tessely::InstanceMessage;
using tessely::cli::NativeFrame;
using tessely::cli::NativeHost;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    // A small limit so that the fuzzer reaches the over-long case with short inputs.
    constexpr std::uint32_t kLimit = 4096;
    std::string body;
    for (;;) {
        const NativeFrame::Status status = NativeFrame::Read(in, body, kLimit);
        if (body.size() > kLimit || body.size() > size) std::abort();
        if (status != NativeFrame::Status::Ok) break;
        std::vector<InstanceMessage> messages;
        std::size_t dropped = 0;
        std::string why;
        if (!NativeHost::Translate(body, messages, dropped, why)) {
            if (why.empty() || !messages.empty()) std::abort();
            continue;
        }
        if (messages.empty() || messages.size() > NativeHost::kMaxLinks) std::abort();
        for (const InstanceMessage& message : messages) {
            if (message.kind != InstanceMessage::Kind::AddNoteFromIE) std::abort();
            if (!tessely::IsHttpUrl(message.url) || message.Encode().empty()) std::abort();
        }
    }
    // Whatever else the translation is given.
    std::vector<InstanceMessage> messages;
    std::size_t dropped = 0;
    std::string why;
    if (!NativeHost::Translate(bytes, messages, dropped, why) && why.empty()) std::abort();
    return 0;
}
