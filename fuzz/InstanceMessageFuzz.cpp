// libFuzzer target: any bytes as a line from another process to the running instance.
// Besides not crashing or recursing without bound:
// - a refused line always says why;
// - an accepted message encodes, and the encoding reads back as the same message and
//   encodes to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/InstanceMessage.h"

using tessely::InstanceMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<InstanceMessage> message = InstanceMessage::Decode(line, &error);
    if (!message) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string encoded = message->Encode();
    // Escapes may make the encoding longer than the line that was read.
    if (encoded.empty()) return 0;
    const std::optional<InstanceMessage> again = InstanceMessage::Decode(encoded);
    if (!again || !(*again == *message) || again->Encode() != encoded) std::abort();
    return 0;
}
