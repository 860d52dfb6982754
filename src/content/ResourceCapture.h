#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessely {

class CNote;
class CPageDownloader;

struct CaptureSettings {
    bool captureResources = true;  // pictures and other resources; style sheets always
    // Makes the downloader of one fetching worker, for a web page; empty for a page
    // read from disk, whose resources are read from its own folder and below only.
    std::function<std::unique_ptr<CPageDownloader>()> makeDownloader;
    // Resources fetched at the same time.
    int parallelFetches = 4;
    // Told as resources arrive: done so far and the number to fetch. Called from the
    // fetching workers, one call at a time.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // One capture's limits: the resources' bytes together (as stored, after any
    // decompression) and the number of resources fetched, style sheets included. A
    // capture that reaches one keeps what it has and leaves the rest as it was.
    std::uint64_t maxTotalBytes = 256ull * 1024 * 1024;
    std::size_t maxResources = 2000;
    // The page's Content-Type header, when it came over HTTP: its charset decides how
    // the page's addresses read, and is written into a page that does not say it.
    std::string pageContentType;
};

// What a capture took, and whether it stopped at a limit.
struct CaptureReport {
    bool limitReached = false;
    std::size_t resources = 0;  // fetched, or read from disk
    std::uint64_t bytes = 0;
};

// Makes a page note self-contained: each resource it refers to is fetched once (or
// read from beside a local page), stored as an attachment, and the page rewritten to
// its key; links become absolute addresses. bytes null means the note's own content.
// Returns false only for a note that is not a page ("htm", "xml" or "xls").
bool CaptureResources(CNote& note, const std::string& base, std::vector<char>* bytes,
                      const CaptureSettings& settings, CaptureReport* report = nullptr);

// Reads a stored note's file back (its working file when path is empty) and captures
// the resources beside it. Links are left alone.
bool ReloadAndCapture(CNote& note, const std::string& path, const CaptureSettings& settings,
                      std::string* error = nullptr);

}  // namespace tessely
