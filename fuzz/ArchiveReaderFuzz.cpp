// libFuzzer target: any bytes through the notebook reader. A notebook that reads must
// survive a write and a second read unchanged, and reading must not need much more
// memory than the file holds.

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/NotebookDump.h"
#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"

using namespace tessely;

namespace {

// Live heap bytes while a read runs, counted through the sanitizer's allocation hooks.
// Only the reading thread allocates then, but the hooks also run for libFuzzer's own
// threads, hence the atomics.
std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void OnMalloc(const volatile void*, std::size_t size) {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    std::int64_t now =
        g_live.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void OnFree(const volatile void* p) {
    if (!g_counting.load(std::memory_order_relaxed) || !p) return;
    g_live.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)));
}

// Each small record in a file becomes an object of a few hundred bytes (an empty
// category takes 8 bytes in the file), so some growth is in the data model; anything
// beyond this bound means a length or count was trusted before it was checked.
constexpr std::int64_t kMaxGrowth = 64;
constexpr std::int64_t kFixedAllowance = 1 << 20;

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "archive_reader_fuzz: %s\n", what);
    std::abort();
}

// A file that shrinks while it is read: the source holds fewer bytes than it claimed.
class ShrunkSource : public ByteSource {
public:
    explicit ShrunkSource(std::string_view bytes)
        : m_source(bytes), m_claimed(2 * bytes.size() + 1) {}
    std::size_t Read(char* dst, std::size_t n) override { return m_source.Read(dst, n); }
    std::uint64_t Size() const override { return m_claimed; }

private:
    MemorySource m_source;
    std::uint64_t m_claimed;
};

std::string WriteToBytes(CTesselyDoc& doc) {
    MemorySink sink;
    doc.Write(sink);
    return sink.TakeBytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    CTesselyDoc doc;
    MemorySource source(input);
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    bool ok = doc.Read(source);
    g_counting = false;
    if (g_peak.load() > kMaxGrowth * static_cast<std::int64_t>(size) + kFixedAllowance) {
        std::fprintf(stderr, "reading %zu bytes took %lld bytes of heap\n", size,
                     static_cast<long long>(g_peak.load()));
        Die("the reader allocated far more than the input holds");
    }
    {
        CTesselyDoc shrunk;
        ShrunkSource shrunkSource(input);
        if (!shrunk.Read(shrunkSource) && shrunk.ErrorText().empty()) {
            Die("a failed read of a shrunk file gave no reason");
        }
    }
    if (!ok) {
        if (doc.ErrorText().empty()) Die("a failed read gave no reason");
        // A failed read leaves an empty notebook behind.
        if (doc.Root()->CountNotes() != 0 || !doc.Root()->Children().empty() ||
            !doc.Attachments().empty()) {
            Die("a failed read left objects behind");
        }
        return 0;
    }

    std::string first = WriteToBytes(doc);
    CTesselyDoc again;
    MemorySource firstSource(first);
    if (!again.Read(firstSource)) {
        std::fprintf(stderr, "%s\n", again.ErrorText().c_str());
        Die("a written notebook does not read back");
    }
    std::string second = WriteToBytes(again);
    if (first != second) Die("writing a notebook read back gives other bytes");

    // Writing marks the first document as current-format, so both must dump alike:
    // whatever the reader kept, the writer kept too.
    if (DumpNotebookJson(doc) != DumpNotebookJson(again)) Die("the dump changed over a round trip");

    // The password check runs on the stored cipher and length, both from the file.
    doc.Protection().CheckPassword("password");
    doc.PurgeAttachments();
    WriteToBytes(doc);
    return 0;
}
