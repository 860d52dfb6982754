#pragma once
// The application's top-level window: one notebook window per open notebook as tabs,
// the menus, the toolbar and the status bar, the autosave timer, and the receiving end
// of requests from other processes.

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "views/CommandRegistry.h"
#include "views/QtMessageSink.h"

class QAction;
class QMenu;
class QTabWidget;

namespace tessely {

class CChildFrame;
class CNoteEditView;
class FormatToolBar;
class AppSettings;
class CNote;
class FullScreenMode;
class GlobalHotKey;
class ImportHandOver;
class InstanceMessage;
class MessageSink;
class TrayIcon;
class ViewContext;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // context is the application's; it must outlive the frame.
    explicit CMainFrame(ViewContext& context, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Opens a notebook, or brings its window forward when it is open already. False
    // when it could not be opened (the user has been told).
    bool OpenNotebook(const QString& path);
    CChildFrame* NewNotebook();
    bool SaveNotebook(CChildFrame* window, bool askPath);
    // Closes one notebook window after the save question; false when refused.
    bool CloseNotebook(CChildFrame* window);
    // Closes every notebook window; false when one refused.
    bool CloseAll();
    // Replaces a notebook's window by a new one on its file's version on disk, dropping
    // unsaved changes; false when the window refused to close or the file could not be read.
    bool ReloadNotebook(CChildFrame* window);
    // Offers to reload each notebook whose file another program changed, once per change.
    void CheckDiskChanges();

    CChildFrame* ActiveWindow() const;
    std::vector<CChildFrame*> Windows() const;
    int WindowCount() const;

    // Every request from another process arrives here: a second start, tessely-cli, the
    // browser integration.
    void HandleInstanceMessage(const InstanceMessage& message);
    ImportHandOver& Imports() const { return *m_imports; }
    AppSettings& Settings() const { return m_settings; }
    MessageSink& Messages();
    // Asked when an import arrives while no notebook is open (the start-up dialog).
    std::function<void()> askForNotebook;
    bool IsFullScreen() const;
    // The tray icon, or null where the desktop has no tray.
    TrayIcon* Tray() const { return m_tray; }
    GlobalHotKey* HotKeyGrab() const { return m_hotKey; }
    // Registers the options' hot key again (after the options changed).
    void ApplyHotKey();
    // Starts, restarts or stops autosave from the settings; an interval of 0 means off. Runs
    // whenever the autosave settings change.
    void RestartAutosave();
    bool AutosaveRunning() const { return m_autosave.isActive(); }
    void Autosave();
    QStringList RecentFiles() const;

    // Runs a command by number as a menu would, through the focused view, its window and
    // the frame. False when nothing handles it or it is disabled.
    bool RunCommand(int commandId);
    bool IsCommandEnabled(int commandId) const;
    // The scopes that see commands now: the active window's, then the frame's.
    std::vector<const CommandScope*> CommandChain() const;
    // Asks every menu and toolbar command for its state now.
    void UpdateCommandStates();
    QAction* ActionFor(int commandId) const;
    // The editor of the active notebook window while it shows a note; else null.
    CNoteEditView* ActiveEditor() const;
    FormatToolBar* FormatBar() const { return m_formatBar; }

    void ShowMainWindow();
    // Opens the options dialog (modal) and the tip of the day (beside the window).
    void ShowOptions();
    void ShowTipOfTheDay();

    // The session ends (a logout, a shutdown, a kill): nothing may be asked any more. Each
    // notebook with unsaved changes is kept: saved to its file when autosave would have
    // saved it, else written as a recovery copy beside it (or in the data folder) that the
    // next start offers. The windows then go without questions when the frame does.
    void EndSession();
    // Recovery copies written by an ended session and not yet offered; the list is
    // cleared.
    QStringList TakeRecoveredNotebooks();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    // The options dialog, the tip of the day and docking at a screen edge.
    void AddOptionsCommands(QMenu* edit, QMenu* help);
    QAction* AddCommand(QMenu* menu, int commandId, const QKeySequence& keys = {});
    void AddFrameCommands();
    void ScheduleCommandStates();
    void AddWindow(CChildFrame* window);
    void AddRecentFile(const QString& path);
    void UpdateRecentMenu();
    void UpdateWindowTitle();
    // The desk-accessory parts: full screen, tray icon, hot key, help, dropped files.
    void AddShellCommands();
    void SetUpDesktop();
    void PlaceWindow();
    void HideWhenMinimised(QEvent* event);
    void DropFiles(const QList<QUrl>& urls);

    ViewContext& m_context;
    AppSettings& m_settings;
    QtMessageSink m_messages;
    QTabWidget* m_tabs = nullptr;
    QMenu* m_recentMenu = nullptr;
    FormatToolBar* m_formatBar = nullptr;
    std::vector<std::pair<int, QAction*>> m_actions;
    std::set<QMenu*> m_menusWatched;
    CommandScope m_scope;
    QTimer m_autosave;
    QTimer m_commandStates;
    ImportHandOver* m_imports = nullptr;
    FullScreenMode* m_fullScreen = nullptr;
    TrayIcon* m_tray = nullptr;
    GlobalHotKey* m_hotKey = nullptr;
    bool m_checkingDisk = false;
};

}  // namespace tessely
