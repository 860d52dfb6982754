#pragma once
// Start and end of the application: one instance per user, the language texts, the
// options, the main frame, and the first notebook to open.

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/LanguageResources.h"

namespace tessely {

class AppSettings;
class CMainFrame;
class SingleInstance;
class TerminationWatch;
class ViewContext;

class CTesselyApp : public QObject {
    Q_OBJECT
public:
    CTesselyApp();
    ~CTesselyApp() override;

    // False when the process is to end now: another instance took the request over, or
    // nothing could start (ExitCode tells which).
    bool Startup(const QStringList& arguments, const QString& currentFolder);
    int ExitCode() const { return m_exitCode; }
    // Saves the options and removes the working files.
    void Shutdown();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    AppSettings& Settings() { return *m_settings; }

    // How long the start-up window stays at least, from the start; 0 (the default, for
    // tests and tools that start the application): none. The program sets it.
    int splashMs = 0;
    // Asked instead of the start-up dialog when set (tests).
    std::function<void(CMainFrame&)> chooseFirstNotebook;
    // Asked instead of the question whether to open the recovery copies a session that
    // ended left (tests); true opens them.
    std::function<bool(const QStringList&)> openRecovered;

private:
    void OpenFirstNotebook(bool automation);
    void OfferRecoveredNotebooks();
    void ShowTipAtStartup();
    void RunStartupDialog();
    QStringList SampleNotebooks() const;

    LanguageResources m_language;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<TerminationWatch> m_termination;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ViewContext> m_context;
    std::unique_ptr<CMainFrame> m_frame;
    int m_exitCode = 0;
};

}  // namespace tessely
