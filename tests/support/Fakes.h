/*
 * Test doubles for the document's outward links. One sink records each shown message id and its
 * arguments, and replays answers queued by the test. One fake stands in for the tree, list and
 * window views: it logs each callback as a short text event and answers the target-category and
 * save-path questions from public fields that the test sets beforehand.
 */
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "model/DocumentViews.h"
#include "model/MessageSink.h"

namespace tessely::test {

// Records every message and answers questions from a queue (then with the safe choice).
class RecordingMessages : public MessageSink {
public:
    MessageAnswer ShowMessage(int id, MessageButtons buttons,
                              const std::vector<std::string>& args) override {
        shown.push_back(id);
        lastArgs = args;
        if (!answers.empty()) {
            MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        // Once the queue is empty, the answer is whatever SilentMessageSink gives for these
        // buttons.
        return SilentMessageSink().ShowMessage(id, buttons, args);
    }
    std::vector<int> shown;
    std::vector<std::string> lastArgs;
    std::deque<MessageAnswer> answers;
};

class FakeViews : public TreeViewLink, public ListViewLink, public NotebookWindowLink {
public:
    void DropNoteItems(CNote* note, bool withHierarchy) override {
        events.push_back(std::string(withHierarchy ? "drop+h " : "drop ") + Name(note));
    }
    void RemoveCategoryItems(CNoteCata* c) override { events.push_back("remove-cat " + Name(c)); }
    CNoteCata* CurrentTargetCategory() override { return target; }
    void RemoveRow(CNoteItem* item) override { events.push_back("row " + Name(item)); }
    void StoreEditedNote() override { events.push_back("store"); }
    void NoteStateChanged(CNote* note) override { events.push_back("state " + Name(note)); }
    void TitleChanged(const std::string& title) override { titles.push_back(title); }
    bool ChooseSavePath(std::string& path) override {
        // An empty savePath makes the choice fail and leaves path unchanged.
        if (savePath.empty()) return false;
        path = savePath;
        return true;
    }
    void ReloadFromDisk() override { events.push_back("reload"); }

    std::vector<std::string> events;
    std::vector<std::string> titles;
    CNoteCata* target = nullptr;
    std::string savePath;

private:
    // Takes a void pointer so notes, categories and plain items can share one helper; it reads the
    // item's kind to decide which cast to use.
    static std::string Name(const void* p);
};

}  // namespace tessely::test
