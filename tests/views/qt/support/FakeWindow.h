/*
 * Stands in for a notebook window in view tests, storing each NotebookWindowOps call in public
 * fields that a test inspects afterwards. Show, open and import requests append a short text to
 * events, so tests can check their order. Other calls overwrite a last-seen value or fill a list.
 * CurrentNote returns whatever ShowNote last set, until ForgetNote is given that same note.
 */
#pragma once
// A notebook window for view tests: records what the views ask of it.

#include <memory>
#include <string>
#include <vector>

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "views/AppSettings.h"
#include "views/NotebookWindowOps.h"
#include "views/ViewContext.h"

namespace tessely::test {

class FakeWindow : public NotebookWindowOps {
public:
    // This and ShowGroupList reset each other's field, so only the latest listing is recorded; a
    // null category logs "list " with an empty name.
    void ShowCategoryList(CNoteCata* category) override {
        listedCategory = category;
        listedGroup = 0;
        events.push_back("list " + (category ? category->Name() : std::string()));
    }
    void ShowGroupList(int groupCode) override {
        listedCategory = nullptr;
        listedGroup = groupCode;
        events.push_back("group " + std::to_string(groupCode));
    }
    void ShowNote(CNote* note, bool isNew, int mode, bool source) override {
        current = note;
        lastNew = isNew;
        lastMode = mode;
        lastSource = source;
        // A null note logs "show -" and leaves current null.
        events.push_back("show " + (note ? note->Title() : std::string("-")));
    }
    CNote* CurrentNote() const override { return current; }
    // Every call is kept, duplicates included; current is cleared only when it is the forgotten
    // note.
    void ForgetNote(CNote* note) override {
        forgotten.push_back(note);
        if (current == note) current = nullptr;
    }
    void ForgetSearchResult(CNote* note) override { forgottenResults.push_back(note); }
    // Replaces rather than appends, so only the last export is kept.
    void ExportSelectionToFolder(const std::vector<CNoteItem*>& objects) override {
        exported = objects;
    }
    void RequestImport() override { events.push_back("import"); }
    void RequestReimport(const std::vector<CNote*>& notes) override { reimported = notes; }
    void OpenExternal(CNote* note) override { events.push_back("open " + note->Title()); }
    void ShowNoteProperties(CNote* note) override {
        events.push_back("properties " + note->Title());
    }
    void SetStatusText(const QString& text) override { status = text; }
    void MakeCurrentNotebook() override { ++currentNotebookCalls; }
    ImportQueue* Queue() override { return queue; }
    ViewContext& Context() override { return *context; }

    std::vector<std::string> events;
    CNoteCata* listedCategory = nullptr;
    int listedGroup = 0;
    CNote* current = nullptr;
    bool lastNew = false;
    int lastMode = 0;
    bool lastSource = false;
    std::vector<CNote*> forgotten;
    std::vector<CNote*> forgottenResults;
    std::vector<CNoteItem*> exported;
    std::vector<CNote*> reimported;
    QString status;
    int currentNotebookCalls = 0;
    ImportQueue* queue = nullptr;
    // Settings in the data folder the test set ($TESSELY_HOME), notes written below it.
    // Shared so that a test may start afresh with `window = FakeWindow()`.
    std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>();
    // Built from *settings, so settings must stay declared above context to be initialised first.
    std::shared_ptr<ViewContext> context =
        std::make_shared<ViewContext>(*settings, settings->DataFolder() + "/tempfile");
};

}  // namespace tessely::test
