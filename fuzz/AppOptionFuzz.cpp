// libFuzzer target: any bytes as the options file (CAppOption::ReadFrom). Besides not
// crashing:
// - a failed read leaves every stored field at its default (the date format excepted,
//   which SetDefaults keeps);
// - an accepted file writes, and the written bytes read back to an equal record and
//   write to the same bytes again;
// - reading the same bytes a second time, over the record they made, changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/ByteIO.h"
#include "model/CAppOption.h"

using tessely::CAppOption;
using tessely::MemorySink;
using tessely::MemorySource;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Written(const CAppOption& option) {
    MemorySink sink;
    option.WriteTo(sink);
    return sink.TakeBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    CAppOption option;
    MemorySource source(input);
    const bool ok = option.ReadFrom(source);

    CAppOption again = option;
    MemorySource sameSource(input);
    Check(again.ReadFrom(sameSource) == ok);
    Check(again == option);

    if (!ok) {
        CAppOption defaults;
        defaults.m_dateFormat = option.m_dateFormat;
        Check(option == defaults);
        return 0;
    }

    const std::string first = Written(option);
    CAppOption back;
    MemorySource firstSource(first);
    Check(back.ReadFrom(firstSource));
    Check(back == option);
    Check(Written(back) == first);
    return 0;
}
