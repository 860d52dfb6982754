// tessely-cli search: the notes whose title, remark or content holds any of the words.

#include <algorithm>
#include <string>
#include <unordered_set>

#include "cli/CliCommands.h"
#include "cli/CliCommon.h"
#include "cli/JsonWriter.h"
#include "model/ArchiveReader.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "model/ContentReader.h"
#include "model/KeywordMatch.h"
#include "model/VisibleText.h"

namespace tessely::cli {

namespace {

// Looks at each page while the notebook is read instead of keeping it: a search of a
// large notebook then costs little more than reading its file.
class ContentScan : public ContentReader {
public:
    ContentScan(const KeywordMatcher& matcher, bool wanted)
        : m_matcher(matcher), m_stream(matcher), m_wanted(wanted) {}

    void ReadContent(ArchiveReader& ar, CNote& note, std::uint32_t size) override {
        bool first = true, utf16 = false;
        const bool page = IsHtmlNoteType(note.m_strExt);
        m_stream.Reset();
        m_page.clear();
        m_pageMatched = false;
        ar.ReadChunks(size, [&](std::string_view piece) {
            if (!m_wanted) return;
            if (first) {
                utf16 = piece.size() >= 2 && piece[0] == '\xFF' && piece[1] == '\xFE';
                first = false;
            }
            if (utf16) {
                // Rare: kept whole and searched by the note's own rules.
                note.m_content.insert(note.m_content.end(), piece.begin(), piece.end());
            } else if (page && piece.size() == size) {
                m_pageMatched = m_matcher.MatchesPage(piece);
            } else if (page) {
                // A page's text shows only once its markup is known: one page at a time.
                m_page.append(piece);
            } else {
                m_stream.Feed(piece);
            }
        });
        if (m_stream.Matched() || m_pageMatched ||
            (!m_page.empty() && m_matcher.MatchesPage(m_page))) {
            m_matches.insert(&note);
        }
    }
    bool ContentMatched(const CNote* note) const { return m_matches.count(note) != 0; }
    bool KeepAttachmentData() const override { return false; }

private:
    const KeywordMatcher& m_matcher;
    KeywordStream m_stream;
    std::string m_page;
    bool m_pageMatched = false;
    bool m_wanted;
    std::unordered_set<const CNote*> m_matches;
};

struct SearchRun {
    const KeywordMatcher& matcher;
    const ContentScan& content;
    bool inTitle;
    bool inRemark;
    bool json;
    JsonWriter writer;
    std::string lines;
};

// In each category its own notes first (map order: title bytes), then its sub-categories.
void SearchCategory(SearchRun& run, const CNoteCata& category, const std::string& path) {
    for (const auto& [title, note] : category.Notes()) {
        bool contentWanted = !run.inTitle && !run.inRemark;
        if (!run.matcher.MatchNote(*note, run.inTitle, run.inRemark) &&
            !(contentWanted && run.content.ContentMatched(note.get()))) {
            continue;
        }
        if (run.json) {
            run.writer.BeginObject();
            run.writer.Field("id", note->m_id);
            run.writer.Field("title", note->Title());
            run.writer.Field("path", path);
            run.writer.EndObject();
        } else {
            // Titles go out as they are stored, even when they are not UTF-8.
            run.lines += std::to_string(note->m_id);
            run.lines += '\t';
            run.lines += note->Title();
            run.lines += '\n';
        }
    }
    for (const auto& [name, child] : category.Children()) {
        SearchCategory(run, *child, path.empty() ? name : path + "/" + name);
    }
}

}  // namespace

int CmdSearch(const CliArgs& args, CliStreams& io) {
    if (args.positional.size() != 2) return Usage(io, "search takes a file name and a text");
    const std::string& text = args.positional[1];
    if (text.empty()) return Usage(io, "search needs a text to look for");
    // One matcher for the whole notebook: the words are folded once, not once per note.
    KeywordMatcher matcher(SplitKeywords(text));
    bool inTitle = args.Option("titles").has_value();
    bool inRemark = args.Option("remarks").has_value();
    ContentScan content(matcher, !inTitle && !inRemark);
    CTesselyDoc doc;
    if (int rc = OpenNotebook(io, args.positional[0], args, doc, &content)) return rc;

    SearchRun run{matcher, content, inTitle, inRemark, args.Option("json").has_value(), {}, {}};
    if (run.json) run.writer.BeginArray();
    SearchCategory(run, *doc.Root(), "");
    if (run.json) run.writer.EndArray();

    const std::string& out = run.json ? run.writer.Text() : run.lines;
    if (!out.empty() && !WriteOut(io, out.data(), out.size())) {
        return Fail(io, kBadFile, "cannot write the output");
    }
    return kOk;
}

}  // namespace tessely::cli
