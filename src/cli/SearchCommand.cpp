// tessely-cli search: the notes whose title, remark or content holds any of the words.

#include <string>

#include "cli/CliCommon.h"
#include "cli/JsonWriter.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "model/KeywordMatch.h"

namespace tessely::cli {

namespace {

struct SearchRun {
    const KeywordMatcher& matcher;
    bool inTitle;
    bool inRemark;
    bool json;
    JsonWriter writer;
    std::string lines;
};

// In each category its own notes first (map order: title bytes), then its sub-categories.
void SearchCategory(SearchRun& run, const CNoteCata& category, const std::string& path) {
    for (const auto& [title, note] : category.Notes()) {
        if (!run.matcher.MatchNote(*note, run.inTitle, run.inRemark)) continue;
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

int CmdSearch(const CliArgs& args) {
    if (args.positional.size() != 2) return Usage("search takes a file name and a text");
    const std::string& text = args.positional[1];
    if (text.empty()) return Usage("search needs a text to look for");
    CTesselyDoc doc;
    if (int rc = OpenNotebook(args.positional[0], args, doc)) return rc;

    // One matcher for the whole notebook: the words are folded once, not once per note.
    KeywordMatcher matcher(SplitKeywords(text));
    SearchRun run{matcher,
                  args.Option("titles").has_value(),
                  args.Option("remarks").has_value(),
                  args.Option("json").has_value(),
                  {},
                  {}};
    if (run.json) run.writer.BeginArray();
    SearchCategory(run, *doc.Root(), "");
    if (run.json) run.writer.EndArray();

    const std::string& out = run.json ? run.writer.Text() : run.lines;
    if (!out.empty() && !WriteStdout(out.data(), out.size())) {
        return Fail(kBadFile, "cannot write the output");
    }
    return kOk;
}

}  // namespace tessely::cli
