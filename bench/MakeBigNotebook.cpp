// make_big_notebook FILE [NOTES]: writes a large notebook for the read benchmark.
// Defaults: 10,000 HTML notes of 5-40 KB (about 20 KB on average, some 200 MB in all)
// in 200 categories up to three levels deep, and 500 attachments of 10-100 KB, each
// used by one to three notes. The same arguments always give the same file.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/ByteIO.h"
#include "model/CTesselyDoc.h"
#include "model/CategoryPath.h"
#include "model/FileUtil.h"

using namespace tessely;

namespace {

// Every note's date is counted back from this fixed value, so the output never depends on the
// clock.
constexpr int kAttachments = 500;
constexpr std::uint32_t kDate = 1700006400;

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    // The same seed always gives the same sequence of numbers.
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n).
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    // Keeps the top 53 bits of Next() and divides them by 2^53, giving a value in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t m_state;
};

// Includes a few words with non-ASCII letters, so the content is not all ASCII.
const char* const kWords[] = {
    "the",      "notebook", "keeps",     "pages",     "captured",  "from",        "the",
    "web",      "and",      "notes",     "written",   "by",        "hand",        "a",
    "category", "holds",    "related",   "items",     "search",    "finds",       "them",
    "again",    "quickly",  "when",      "needed",    "archive",   "of",          "ideas",
    "meeting",  "minutes",  "project",   "plan",      "schedule",  "review",      "draft",
    "final",    "version",  "summary",   "details",   "reference", "article",     "recipe",
    "travel",   "budget",   "report",    "quarterly", "results",   "engineering", "design",
    "decision", "because",  "therefore", "however",   "although",  "with",        "without",
    "into",     "over",     "under",     "between",   "über",      "café",        "naïve",
    "résumé",   "日本語"};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

void AppendSentence(std::string& out, Random& rng) {
    // Below(14) gives 0 to 13, so a sentence has 6 to 19 words.
    std::size_t words = 6 + rng.Below(14);
    for (std::size_t i = 0; i < words; ++i) {
        std::string word = kWords[rng.Below(kWordCount)];
        // Subtracting 32 turns a lowercase ASCII letter into its capital; words that begin with a
        // non-ASCII byte, such as "über", stay as they are.
        if (i == 0 && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
        if (i) out += ' ';
        out += word;
    }
    // Every sentence ends with ". ", including those inside headings and list items.
    out += ". ";
}

// A page of headings, paragraphs, lists and links, about target bytes long.
std::string MakePage(Random& rng, std::size_t target, const std::string& title,
                     const std::vector<std::string>& images) {
    std::string html;
    // The loop stops only once the page has passed target, so the page can run over it by up to
    // one block; the extra kilobyte makes room for that block and for the closing tags.
    html.reserve(target + 1024);
    html += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
            "</title>\n<style>body{font-family:sans-serif;margin:2em}</style></head>\n<body>\n";
    html += "<h1>" + title + "</h1>\n";
    // Each attachment key becomes an image address, so the note refers to its attachments.
    for (const auto& key : images) html += "<p><img src=\"" + key + "\" alt=\"picture\"></p>\n";
    // When the head, title and images already reach target, the body gets no further blocks.
    while (html.size() < target) {
        // Cases 0 to 2 each come up one time in eight; the other five draws in eight give plain
        // paragraphs.
        switch (rng.Below(8)) {
            case 0:
                html += "<h2>";
                AppendSentence(html, rng);
                html += "</h2>\n";
                break;
            case 1:
                html += "<ul>\n";
                // Two to six list items.
                for (std::size_t i = 2 + rng.Below(5); i > 0; --i) {
                    html += "  <li>";
                    AppendSentence(html, rng);
                    html += "</li>\n";
                }
                html += "</ul>\n";
                break;
            case 2:
                html += "<p>See <a href=\"https://example.com/article/" +
                        std::to_string(rng.Below(100000)) + "\">the article</a>. ";
                AppendSentence(html, rng);
                html += "</p>\n";
                break;
            default:
                html += "<p>";
                // Two to seven sentences per paragraph.
                for (std::size_t i = 2 + rng.Below(6); i > 0; --i) AppendSentence(html, rng);
                html += "</p>\n";
        }
    }
    html += "</body></html>\n";
    return html;
}

// Binary-looking data: attachments are pictures and style sheets, not text.
std::vector<char> MakeAttachmentData(Random& rng, std::size_t size) {
    std::vector<char> data(size);
    // Each Next() fills eight bytes, lowest byte first; the last draw is cut short, so a size of
    // 10 uses two draws, writing 8 bytes and then 2.
    for (std::size_t i = 0; i < size; i += 8) {
        std::uint64_t v = rng.Next();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            data[i + k] = static_cast<char>(v >> (8 * k));
    }
    return data;
}

// The returned vector holds every category once and is picked from uniformly, so a deep category
// is as likely to get a note as a top-level one.
std::vector<CNoteCata*> MakeCategories(CTesselyDoc& doc) {
    // 40 top-level categories, 120 below them and 40 one level deeper.
    std::vector<CNoteCata*> all;
    std::vector<std::string> second;
    for (int i = 0; i < 40; ++i) {
        std::string top = "Topic " + std::to_string(i + 1);
        all.push_back(FindOrCreateCategory(*doc.Root(), top));
        for (int k = 0; k < 3; ++k) second.push_back(top + "/Part " + std::to_string(k + 1));
    }
    for (const auto& path : second) all.push_back(FindOrCreateCategory(*doc.Root(), path));
    for (int i = 0; i < 40; ++i) {
        // second[3 * i] is "Part 1" of topic i + 1, so each topic gets exactly one third-level
        // category.
        all.push_back(FindOrCreateCategory(*doc.Root(), second[3 * i] + "/Details"));
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_big_notebook FILE [NOTES]\n");
        return 1;
    }
    const std::string path = argv[1];
    const long notes = argc == 3 ? std::atol(argv[2]) : 10000;
    if (notes <= 0) {
        std::fprintf(stderr, "make_big_notebook: NOTES must be a positive number\n");
        return 1;
    }

    // Every later draw depends on this seed and on the order of the draws, so changing or moving
    // any draw changes the whole file.
    Random rng(20240101);
    CTesselyDoc doc;
    std::vector<CNoteCata*> categories = MakeCategories(doc);

    std::vector<std::string> keys;
    std::uint64_t attachmentBytes = 0;
    for (int i = 0; i < kAttachments; ++i) {
        // When i % 5 == 0 the name ends in .css, so with 500 attachments 100 are style sheets and
        // 400 are pictures.
        std::string name = "picture" + std::to_string(i) + (i % 5 == 0 ? ".css" : ".jpg");
        std::string key = doc.MakeAttachmentKey(name);
        // 10240 plus 0 to 92159 gives 10 KB up to just under 100 KB.
        auto data = MakeAttachmentData(rng, 10240 + rng.Below(92160));
        attachmentBytes += data.size();
        doc.NewAttachment(key, "https://example.com/images/" + name, &data);
        keys.push_back(key);
    }
    // Each attachment goes to one to three notes.
    std::vector<std::vector<std::string>> noteImages(static_cast<std::size_t>(notes));
    for (const auto& key : keys) {
        for (std::size_t n = 1 + rng.Below(3); n > 0; --n) {
            // Each time a note is drawn uniformly from all notes, so many notes get no attachment.
            noteImages[rng.Below(noteImages.size())].push_back(key);
        }
    }

    std::uint64_t contentBytes = 0;
    for (long i = 0; i < notes; ++i) {
        CNoteCata* category = categories[rng.Below(categories.size())];
        std::string title = "Note " + std::to_string(i + 1) + ": " + kWords[rng.Below(kWordCount)] +
                            " " + kWords[rng.Below(kWordCount)];
        // 5 KB plus up to 35 KB, weighted towards the small end: 20 KB on average.
        auto size = static_cast<std::size_t>(5120 + 35840 * std::pow(rng.Unit(), 4.0 / 3.0));
        const auto& images = noteImages[static_cast<std::size_t>(i)];
        std::string html = MakePage(rng, size, title, images);
        CNote* note = category->NewNote(category->UniqueTitle(title));
        note->m_strExt = "htm";
        // Zero to 3649 days before kDate, which spreads the dates over about ten years.
        note->m_date = kDate - static_cast<std::uint32_t>(rng.Below(3650)) * 86400;
        note->m_source = "https://example.com/page/" + std::to_string(i + 1);
        note->m_sourceType = 2;
        note->m_content.assign(html.begin(), html.end());
        note->m_attachments = images;
        // Every tenth note, starting with the first, gets a remark: 1000 of the default 10,000.
        if (i % 10 == 0) note->m_remark = "remark for note " + std::to_string(i + 1);
        contentBytes += html.size();
    }

    std::string error;
    // doc.Write runs inside the callback, which receives the file's sink; on failure error holds
    // the reason.
    if (!AtomicWriteFile(
            path, [&](ByteSink& sink) { doc.Write(sink); }, error)) {
        std::fprintf(stderr, "make_big_notebook: %s\n", error.c_str());
        return 1;
    }
    // Megabytes here are 1e6 bytes, and contentBytes counts HTML only.
    std::printf("%s: %ld notes (%.1f MB), %zu categories, %d attachments (%.1f MB)\n", path.c_str(),
                notes, static_cast<double>(contentBytes) / 1e6, categories.size(), kAttachments,
                static_cast<double>(attachmentBytes) / 1e6);
    return 0;
}
