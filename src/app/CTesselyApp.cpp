/*
 * Drives the application's start and end. Startup strips the note switch, parses the command line,
 * and hands the request to a running instance if there is one. Otherwise it loads the language
 * texts and options, builds the view context and main frame, and wires instance messages and
 * termination signals to the frame. It then opens the requested or first notebook, offers recovery
 * copies and perhaps the tip of the day. Shutdown tears the pieces down in a fixed order: the
 * frame goes before the options are saved, and the working files are removed after that.
 */
#include "app/CTesselyApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <cstdio>

#include "app/CMainFrame.h"
#include "app/CStartupDialog.h"
#include "app/CTipDlg.h"
#include "app/CommandLine.h"
#include "app/SplashWindow.h"
#include "content/WorkingArea.h"
#include "model/CAppOption.h"
#include "platform/InstanceMessage.h"
#include "platform/ResourcePaths.h"
#include "platform/qt/SingleInstance.h"
#include "platform/qt/TerminationWatch.h"
#include "views/AppSettings.h"
#include "views/CChildFrame.h"
#include "views/FileDialogFolders.h"
#include "views/QtMessageSink.h"
#include "views/SpellCheck.h"
#include "views/UiText.h"
#include "views/ViewContext.h"

namespace tessely {

namespace {
constexpr int kHandOverTimeoutMs = 3000;
constexpr int kMsgOpenRecovered = 33265;
}  // namespace

CTesselyApp::CTesselyApp() = default;

CTesselyApp::~CTesselyApp() {
    // The frame is destroyed before the language texts are unset.
    m_frame.reset();
    SetUiLanguage(nullptr);
}

bool CTesselyApp::Startup(const QStringList& arguments, const QString& currentFolder) {
    QElapsedTimer started;
    started.start();
    // "--note ID" selects a note of the notebook opened first (scripts, the desktop's
    // "open at" links); everything else is the ordinary command line.
    QStringList rest = arguments;
    std::uint32_t noteId = 0;
    // The switch is not taken at index 0 and needs a value after it. Example: ["tessely",
    // "--note", "42", "a.tsl"] gives noteId 42 and leaves ["tessely", "a.tsl"]. A value that is
    // not a number gives 0, which means no note.
    if (int at = rest.indexOf(QStringLiteral("--note")); at > 0 && at + 1 < rest.size()) {
        noteId = rest[at + 1].toUInt();
        rest.remove(at, 2);
    }
    CommandLine line = CommandLine::Parse(rest, currentFolder);
    // Ends the start with exit code 0 before any instance check.
    if (line.unregister) {
        // The desktop entry and file type belong to the installed package, not to a start.
        std::fprintf(
            stderr,
            "tessely: nothing to unregister; uninstall the package to remove its desktop entry\n");
        return false;
    }
    for (const QString& word : line.unknownSwitches) {
        std::fprintf(stderr, "tessely: ignoring unknown option %s\n", qPrintable(word));
    }

    m_instance = std::make_unique<SingleInstance>();
    // Listen fails when another instance already owns the listener.
    if (!m_instance->Listen()) {
        // Another instance runs: it opens what we were asked to open, or comes forward.
        const auto utf8 = [](const QStringList& texts) {
            std::vector<std::string> out;
            for (const QString& text : texts) out.push_back(text.toStdString());
            return out;
        };
        // With notebooks named, the message carries them and the switches; otherwise it only asks
        // the running instance to come forward.
        InstanceMessage message =
            line.OpensNotebook()
                ? InstanceMessage::MakeOpen(utf8(line.notebooks), utf8(line.SwitchArguments()))
                : InstanceMessage::MakeShow();
        const InstanceClient::Result sent = SingleInstance::Send(message, kHandOverTimeoutMs);
        if (!sent.Accepted()) {
            std::fprintf(stderr, "tessely: cannot hand over to the running instance: %s\n",
                         sent.error.c_str());
            // Only a failed hand-over sets exit code 1; a successful one ends the process with 0.
            m_exitCode = 1;
        }
        return false;
    }
    // Listen succeeded without a listener: the start goes on and only a warning is printed.
    if (!m_instance->IsListening()) {
        std::fprintf(stderr, "tessely: %s\n", qPrintable(m_instance->ErrorString()));
    }

    // Without language texts, nothing else is built, and the process ends with exit code 1.
    if (!m_language.Load(ResourcePaths::ResourceFolder())) {
        std::fprintf(stderr, "tessely: no language texts in %s/Language\n",
                     ResourcePaths::ResourceFolder().c_str());
        m_exitCode = 1;
        return false;
    }
    SetUiLanguage(&m_language);

    m_settings = std::make_unique<AppSettings>();
    m_settings->Load();
    m_context =
        std::make_unique<ViewContext>(*m_settings, ResourcePaths::CacheFolder() + "/tempfile");
    std::string error;
    // A failure to prepare the working area is only reported; the start continues.
    if (!m_context->Working().Prepare(error)) std::fprintf(stderr, "tessely: %s\n", error.c_str());

    // Before the first web view: the engine learns where dictionaries are when it starts.
    PrepareSpellCheck(QString::fromStdString(m_settings->DataFolder()));
    m_frame = std::make_unique<CMainFrame>(*m_context);
    // An import that arrives with no notebook open asks for one first.
    m_frame->askForNotebook = [this] {
        if (chooseFirstNotebook) {
            chooseFirstNotebook(*m_frame);
        } else {
            RunStartupDialog();
        }
    };
    // The frame is the connection's context, so the connection ends when the frame is destroyed.
    connect(m_instance.get(), &SingleInstance::messageReceived, m_frame.get(),
            [this](const InstanceMessage& message) { m_frame->HandleInstanceMessage(message); });
    m_frame->show();
    // Owned by the frame; goes by itself (time, a press, a dialog).
    if (line.ShowSplash() && splashMs > 0) new SplashWindow(started, splashMs, m_frame.get());
    // A logout or shutdown ends the process with a signal: keep the user's work first.
    m_termination = std::make_unique<TerminationWatch>();
    // The frame ends its session before the event loop is told to quit.
    connect(m_termination.get(), &TerminationWatch::terminationRequested, m_frame.get(), [this] {
        m_frame->EndSession();
        QCoreApplication::quit();
    });

    if (line.OpensNotebook()) {
        for (const QString& path : line.notebooks) m_frame->OpenNotebook(path);
        // The note is looked up only after every named notebook is open, and only in the active
        // window.
        if (noteId && m_frame->ActiveWindow()) m_frame->ActiveWindow()->SelectNoteById(noteId);
    } else {
        OpenFirstNotebook(line.automation);
    }
    OfferRecoveredNotebooks();
    // The tip is shown only in an interactive start without named notebooks.
    if (!line.OpensNotebook() && !line.automation) ShowTipAtStartup();
    return true;
}

void CTesselyApp::ShowTipAtStartup() {
    if (CTipDlg::ShowAtStartup(m_settings->Store())) m_frame->ShowTipOfTheDay();
}

void CTesselyApp::OfferRecoveredNotebooks() {
    const QStringList copies = m_frame->TakeRecoveredNotebooks();
    // With no copies, nothing is asked.
    if (copies.isEmpty()) return;
    bool open;
    if (openRecovered) {
        open = openRecovered(copies);
    } else {
        QtMessageSink messages(m_frame.get());
        // The copies' paths are passed to the message one per line.
        open = messages.ShowMessage(kMsgOpenRecovered, MessageButtons::YesNo,
                                    {copies.join('\n').toStdString()}) == MessageAnswer::Yes;
    }
    if (!open) return;
    for (const QString& path : copies) m_frame->OpenNotebook(path);
}

void CTesselyApp::OpenFirstNotebook(bool automation) {
    QStringList recent = m_frame->RecentFiles();
    QString last = recent.isEmpty() ? QString() : recent.first();
    // A last recent file that no longer exists is dropped, so the start-up choice is asked
    // instead.
    if (!last.isEmpty() && !QFileInfo::exists(last)) last.clear();
    bool openLast = m_settings->Options().m_openLastNotebook;
    // If opening the last notebook fails, the code falls through to asking.
    if (!last.isEmpty() && openLast && m_frame->OpenNotebook(last)) return;
    // An automated start never asks for a notebook.
    if (automation) return;
    if (chooseFirstNotebook) {
        chooseFirstNotebook(*m_frame);
    } else {
        RunStartupDialog();
    }
}

QStringList CTesselyApp::SampleNotebooks() const {
    QDir samples(QString::fromStdString(ResourcePaths::ResourceFolder()) +
                 QStringLiteral("/Sample"));
    QStringList paths;
    for (const QFileInfo& info :
         samples.entryInfoList({QStringLiteral("*.tsl")}, QDir::Files, QDir::Name)) {
        paths << info.absoluteFilePath();
    }
    return paths;
}

void CTesselyApp::RunStartupDialog() {
    QSettings& settings = m_settings->Store();
    // A missing key counts as a first run.
    bool firstRun = settings.value(QStringLiteral("AppData/FirstRun"), 1).toInt() == 1;
    CStartupDialog dialog(m_frame->RecentFiles(), SampleNotebooks(), firstRun,
                          m_settings->Options().m_openLastNotebook, m_frame.get());
    // A cancelled dialog returns here, so neither FirstRun nor the open-last choice is stored.
    if (dialog.exec() != QDialog::Accepted) return;
    switch (dialog.SelectedChoice()) {
        case CStartupDialog::kNew: m_frame->NewNotebook(); break;
        case CStartupDialog::kRecent:
        case CStartupDialog::kSample:
            if (!dialog.SelectedPath().isEmpty()) m_frame->OpenNotebook(dialog.SelectedPath());
            break;
        case CStartupDialog::kOther: {
            QString path = QFileDialog::getOpenFileName(m_frame.get(), QString(), DocumentsFolder(),
                                                        QStringLiteral("Tessely (*.tsl)"));
            if (!path.isEmpty()) m_frame->OpenNotebook(path);
            break;
        }
    }
    // The open-last choice is stored even when nothing was opened, for example when the file
    // dialog was cancelled.
    m_settings->Change([&](CAppOption& o) { o.m_openLastNotebook = dialog.OpenLastNotebook(); });
    settings.setValue(QStringLiteral("AppData/FirstRun"), 0);
    m_settings->SyncStore();
}

void CTesselyApp::Shutdown() {
    // The termination watch goes first, so no termination signal reaches a frame being destroyed.
    m_termination.reset();
    m_frame.reset();
    std::string error;
    // m_settings and m_context are null when Startup returned early, hence the checks.
    if (m_settings && !m_settings->Save(error)) {
        std::fprintf(stderr, "tessely: could not save the options: %s\n", error.c_str());
    }
    if (m_context) m_context->Working().DeleteWorkingFiles();
    // The single-instance listener is released last, so it exists until the end of shutdown.
    m_instance.reset();
}

}  // namespace tessely
