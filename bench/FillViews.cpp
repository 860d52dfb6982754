// Times filling the category tree and the note list for a big notebook, and scrolling
// through them. Usage: fill_views [NOTES] [CATEGORIES] [LIST-NOTES]
// (defaults 10000, 200, 1000). Run it with QT_QPA_PLATFORM=offscreen or on a display.

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "views/AppSettings.h"
#include "views/CCataListView.h"
#include "views/CNoteCataView.h"
#include "views/NotebookWindowOps.h"
#include "views/ViewContext.h"

using namespace tessely;

namespace {

// A window that shows nothing: only the views are timed.
class QuietWindow : public NotebookWindowOps {
public:
    void ShowCategoryList(CNoteCata*) override {}
    void ShowGroupList(int) override {}
    void ShowNote(CNote*, bool, int, bool) override {}
    CNote* CurrentNote() const override { return nullptr; }
    void ForgetNote(CNote*) override {}
    void ForgetSearchResult(CNote*) override {}
    void ExportSelectionToFolder(const std::vector<CNoteItem*>&) override {}
    void RequestImport() override {}
    void RequestReimport(const std::vector<CNote*>&) override {}
    void OpenExternal(CNote*) override {}
    void ShowNoteProperties(CNote*) override {}
    void SetStatusText(const QString&) override {}
    void MakeCurrentNotebook() override {}
    ImportQueue* Queue() override { return nullptr; }
    ViewContext& Context() override { return m_context; }

private:
    // Settings and working files in a folder of the run's own.
    QTemporaryDir m_home;
    AppSettings m_settings{m_home.path().toStdString()};
    ViewContext m_context{m_settings, m_home.path().toStdString() + "/tempfile"};
};

// categories in a two-level hierarchy; notes spread over them with dates over the last
// ten days, so every date group gets notes; every 50th note waits for an import (failed
// or scheduled). The first category gets listNotes of the notes.
CNoteCata* Fill(CTesselyDoc& doc, int notes, int categories, int listNotes) {
    std::vector<CNoteCata*> cats;
    for (int i = 0; i < categories; ++i) {
        CNoteCata* parent = (i % 10 == 0 || cats.empty()) ? doc.Root() : cats[i - i % 10];
        cats.push_back(parent->NewChild("Category " + std::to_string(i)));
    }
    std::uint32_t now = static_cast<std::uint32_t>(std::time(nullptr));
    for (int i = 0; i < notes; ++i) {
        CNoteCata* home = i < listNotes ? cats[0] : cats[1 + i % (categories - 1)];
        CNote* note = home->NewNote("Note " + std::to_string(i));
        note->m_storage = CNote::kStored;
        note->m_strExt = "htm";
        note->m_date = now - static_cast<std::uint32_t>((i % 10) * 86400);
        if (i % 50 == 0) {
            note->SetImportState(i % 100 == 0 ? CNote::kFailed : CNote::kScheduled);
            doc.ImportList().push_back(note);
        }
    }
    return cats[0];
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds per page step when scrolling from top to bottom, painting each step.
double ScrollMs(QAbstractScrollArea& view) {
    QScrollBar* bar = view.verticalScrollBar();
    int steps = 0;
    QElapsedTimer timer;
    timer.start();
    for (int value = 0; value <= bar->maximum() && steps < 200; value += bar->pageStep(), ++steps) {
        bar->setValue(value);
        view.viewport()->repaint();
    }
    return steps ? timer.nsecsElapsed() / 1e6 / steps : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int notes = argc > 1 ? std::atoi(argv[1]) : 10000;
    int categories = argc > 2 ? std::atoi(argv[2]) : 200;
    int listNotes = argc > 3 ? std::atoi(argv[3]) : 1000;

    CTesselyDoc doc;
    CNoteCata* big = Fill(doc, notes, categories, listNotes);
    QuietWindow window;
    CNoteCataView tree(doc, window);
    tree.resize(400, 800);
    tree.show();
    CCataListView list(doc, window, tree);
    list.resize(800, 800);
    list.show();
    QApplication::processEvents();

    std::vector<double> treeMs, listMs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        tree.RebuildTree();
        QApplication::processEvents();
        treeMs.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        list.ShowCategory(big);
        QApplication::processEvents();
        listMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    tree.expandAll();
    QApplication::processEvents();
    std::printf("notes %d, categories %d, listed %d\n", notes, categories, listNotes);
    std::printf("tree build (median of 5):   %8.1f ms\n", Median(treeMs));
    std::printf("list of a category:         %8.1f ms (%d rows)\n", Median(listMs),
                list.topLevelItemCount());
    std::printf("tree scroll, per page:      %8.2f ms (all expanded)\n", ScrollMs(tree));
    std::printf("list scroll, per page:      %8.2f ms\n", ScrollMs(list));
    return 0;
}
