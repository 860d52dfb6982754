// dump_contents FILE.tsl OUT: writes the content bytes of every note, one after another,
// in the order the search visits them, so that grep can be timed on the same bytes.
// Protected notebooks are not supported: the benchmark notebook has no password.

#include <cstdio>
#include <string>

#include "model/ByteIO.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"

using namespace tessely;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dump_contents FILE.tsl OUT\n");
        return 1;
    }
    FileSource source;
    if (!source.Open(argv[1])) {
        std::fprintf(stderr, "dump_contents: %s\n", source.ErrorText().c_str());
        return 2;
    }
    CTesselyDoc doc;
    if (!doc.Read(source)) {
        std::fprintf(stderr, "dump_contents: %s\n", doc.ErrorText().c_str());
        return 2;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 2;
    }
    bool ok = true;
    doc.Root()->ForEachNote([&](const CNote& note) {
        const auto& bytes = note.m_content;
        if (ok && !bytes.empty())
            ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    });
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "dump_contents: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
