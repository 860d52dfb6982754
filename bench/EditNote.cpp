// Times the note editor on a large page: loading it for editing against showing it in
// the note view, storing it back after a change, and the work done after each key press
// (asking the page for the selection's state). Usage: edit_note [KB] [RUNS] (defaults
// 1000 and 5). Run it with QT_QPA_PLATFORM=offscreen or on a display.

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/qt/WebScheme.h"
#include "views/AppSettings.h"
#include "views/CNoteBrowserView.h"
#include "views/CNoteEditView.h"
#include "views/ViewContext.h"

using namespace tessely;

namespace {

// A page shaped like a captured article: headings, paragraphs with inline markup and
// links, lists and tables, to about kilobytes KB.
std::string BigPage(std::size_t kilobytes) {
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Big</title>"
        "<style>body{font-family:sans-serif} td{border:1px solid #ccc}</style></head><body>";
    int section = 0;
    while (page.size() < kilobytes * 1024) {
        ++section;
        page += "<h2 id=\"s" + std::to_string(section) + "\">Section " + std::to_string(section) +
                "</h2>";
        for (int p = 0; p < 6; ++p) {
            page +=
                "<p>Lorem ipsum <b>dolor</b> sit amet, <a href=\"http://example.com/" +
                std::to_string(section) +
                "\">consectetur</a> adipiscing elit, sed do <i>eiusmod</i> tempor incididunt ut "
                "labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud.</p>";
        }
        page +=
            "<ul><li>one</li><li>two</li><li>three</li></ul><table><tr><td>a</td><td>b</td>"
            "</tr><tr><td>c</td><td>d</td></tr></table>";
    }
    return page + "</body></html>";
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    RegisterWebSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const std::size_t kilobytes = argc > 1 ? std::stoul(argv[1]) : 1000;
    const int runs = argc > 2 ? std::stoi(argv[2]) : 5;

    QTemporaryDir home;
    qputenv("TESSELY_HOME", home.path().toUtf8());
    AppSettings settings(home.path().toStdString());
    ViewContext context(settings, home.path().toStdString() + "/tempfile");
    std::string error;
    if (!context.Working().Prepare(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    CTesselyDoc doc;
    doc.OnNewDocument();
    const std::string page = BigPage(kilobytes);
    std::vector<CNote*> notes;
    for (const char* title : {"A", "B"}) {
        CNote* note = doc.Root()->NewNote(title);
        note->m_storage = CNote::kStored;
        note->m_strExt = "htm";
        note->m_content.assign(page.begin(), page.end());
        notes.push_back(note);
    }
    std::printf("page: %zu bytes, %d runs (medians)\n", page.size(), runs);

    CNoteBrowserView view(nullptr, context);
    CNoteEditView editor(context);
    view.resize(1000, 700);
    editor.resize(1000, 700);
    view.show();
    editor.show();

    std::vector<double> viewMs, editMs, storeMs, stateMs, inPageMs;
    QElapsedTimer timer;
    // Each load is timed alone: the other view's renderer may still be laying out its
    // page after its load was reported, so every measurement starts after a pause, and
    // the two views take turns going first.
    auto settle = [] {
        QEventLoop pause;
        QTimer::singleShot(1500, &pause, &QEventLoop::quit);
        pause.exec();
    };
    auto timeView = [&](CNote* note) {
        QSignalSpy shown(&view, &CNoteBrowserView::pageShown);
        timer.start();
        view.ShowNote(note, doc);
        if (!shown.wait(60000)) std::exit(2);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    auto timeEditor = [&](CNote* note) {
        QSignalSpy loaded(&editor, &CNoteEditView::pageLoaded);
        timer.start();
        editor.LoadNote(note, doc);
        if (!loaded.wait(60000)) std::exit(3);
        // Editable, with the commands' states known.
        while (!editor.EditingPossible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    for (int run = 0; run < runs + 1; ++run) {
        CNote* note = notes[std::size_t(run % 2)];
        double v = 0, e = 0;
        settle();
        if (run % 2) {
            v = timeView(note);
            settle();
            e = timeEditor(note);
        } else {
            e = timeEditor(note);
            settle();
            v = timeView(note);
        }
        std::printf("  run %d: note view %.0f ms, editor %.0f ms\n", run, v, e);

        // The per-key work: the state query, with the caret in the middle of the page.
        editor.RunScriptAndWait(QStringLiteral(
            "(function(){const ps = document.querySelectorAll('p'); const p = ps[ps.length >> 1];"
            " const r = document.createRange(); r.setStart(p, 0); r.collapse(true);"
            " const s = document.getSelection(); s.removeAllRanges(); s.addRange(r);"
            " document.execCommand('insertText', false, 'x'); return 1;})()"));
        timer.start();
        const int queries = 20;
        for (int q = 0; q < queries; ++q)
            editor.RunScriptAndWait(QStringLiteral("tsEditor.state()"));
        const double s = double(timer.nsecsElapsed()) / 1e6 / queries;
        // The same work measured inside the page, without the trip to it and back.
        const double inPage =
            editor
                .RunScriptAndWait(QStringLiteral("(function(){const t0 = performance.now();"
                                                 " for (let i = 0; i < 20; ++i) tsEditor.state();"
                                                 " return (performance.now() - t0) / 20;})()"))
                .toDouble();
        inPageMs.push_back(inPage);

        timer.start();
        if (!editor.StoreNote()) return 4;
        const double st = double(timer.nsecsElapsed()) / 1e6;
        if (run == 0) continue;  // warm-up
        viewMs.push_back(v);
        editMs.push_back(e);
        storeMs.push_back(st);
        stateMs.push_back(s);
    }
    const double view_ = Median(viewMs), edit = Median(editMs);
    std::printf("show in note view: %8.1f ms\n", view_);
    std::printf("load in editor:    %8.1f ms  (%.2fx the note view)\n", edit, edit / view_);
    std::printf("store after edit:  %8.1f ms\n", Median(storeMs));
    std::printf("state per key:     %8.2f ms (%.2f ms of it in the page)\n", Median(stateMs),
                Median(inPageMs));
    return 0;
}
