// The main frame as a desk accessory: full screen, the tray icon, the global hot key, the
// help pages, the options hook, dropped files and the window's first place. Kept apart
// from the frame's notebook handling in CMainFrame.cpp.

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "app/CMainFrame.h"
#include "app/FullScreenMode.h"
#include "app/HelpPages.h"
#include "app/ImportHandOver.h"
#include "app/TrayIcon.h"
#include "content/ImportRequests.h"
#include "model/CAppOption.h"
#include "model/MessageSink.h"
#include "platform/qt/GlobalHotKey.h"
#include "views/AppSettings.h"
#include "views/CCataListView.h"
#include "views/CChildFrame.h"
#include "views/CNoteBrowserView.h"
#include "views/CNoteCataView.h"
#include "views/CSearchForm.h"
#include "views/CommandIds.h"

namespace tessely {

namespace {
constexpr int kMsgHotKeyTaken = 33031;
constexpr int kMsgPathTooLong = 33359;
constexpr int kMsgHotKeyNeedsModifier = 33360;
// Without a saved place the window is this wide, in the middle of the screen.
constexpr int kDefaultWidth = 750;
constexpr int kDefaultHeight = 720;

// The help context of the window part that has the focus.
int HelpContextOf(QWidget* focus) {
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<CNoteCataView*>(w)) return help::kCategoryTree;
        if (qobject_cast<CCataListView*>(w)) return help::kNoteList;
        if (qobject_cast<CSearchForm*>(w)) return help::kSearchForm;
        if (qobject_cast<CNoteBrowserView*>(w)) return help::kNoteView;
    }
    return help::kMainFrame;
}
}  // namespace

MessageSink& CMainFrame::Messages() { return m_messages; }

bool CMainFrame::IsFullScreen() const { return m_fullScreen && m_fullScreen->IsOn(); }

void CMainFrame::AddShellCommands() {
    using namespace cmd;
    auto always = [] { return CommandState{true, false}; };
    m_fullScreen = new FullScreenMode(*this, ActionFor(kFullScreen), m_tabs->tabBar());
    // Entering needs a notebook; leaving is always possible, with or without one.
    m_scope.Add(
        kFullScreen, [this] { m_fullScreen->Toggle(); },
        [this] {
            return CommandState{ActiveWindow() != nullptr || m_fullScreen->IsOn(),
                                m_fullScreen->IsOn()};
        });
    // The shortcut must work while the menu bar is hidden in full screen.
    addAction(ActionFor(kFullScreen));
    m_scope.Add(
        kQuickImport, [this] { m_imports->ToggleQuickImport(); },
        [this] {
            return CommandState{true, m_imports->QuickImport()};
        });
    m_scope.Add(
        kHelpContents, [this] { OpenHelp(0, this); }, always);
    m_scope.Add(
        kHelpWindow, [this] { OpenHelp(HelpContextOf(QApplication::focusWidget()), this); },
        always);
}

void CMainFrame::PlaceWindow() {
    const CAppOption& options = m_settings.Options();
    const auto& r = options.m_windowRect;
    if (r.IsSaved() && r.right > r.left && r.bottom > r.top) {
        setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int width = std::min(kDefaultWidth, area.width());
    const int height = std::min(kDefaultHeight, area.height());
    setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
                width, height);
}

void CMainFrame::SetUpDesktop() {
    if (TrayIcon::Available()) m_tray = new TrayIcon(*this);
    m_hotKey = new GlobalHotKey(this);
    connect(m_hotKey, &GlobalHotKey::activated, this, [this] {
        // Hidden, minimised or behind other windows: the key brings the window back.
        ShowMainWindow();
    });
    connect(&m_settings, &AppSettings::changed, this, [this](AppSettings::Key key) {
        if (key == AppSettings::Key::HotKey) ApplyHotKey();
    });
    ApplyHotKey();
}

void CMainFrame::ApplyHotKey() {
    const tessely::HotKey& key = m_settings.Options().m_hotKey;
    if (!key.m_enabled || !key.IsValidKey()) {
        m_hotKey->Unregister();
        return;
    }
    switch (m_hotKey->Register(key.m_ctrl, key.m_alt, key.m_shift, key.m_keyCode)) {
        case GlobalHotKey::Result::Registered: break;
        case GlobalHotKey::Result::Taken: Messages().ShowMessage(kMsgHotKeyTaken); break;
        case GlobalHotKey::Result::NeedsModifier:
            Messages().ShowMessage(kMsgHotKeyNeedsModifier, MessageButtons::Ok, {key.HotKeyText()});
            break;
        case GlobalHotKey::Result::InvalidKey: break;
        case GlobalHotKey::Result::Unsupported:
            std::fprintf(stderr, "tessely: no X11 display: the hot key is not available\n");
            break;
    }
}

void CMainFrame::HideWhenMinimised(QEvent* event) {
    // Minimised into the tray icon, but only where there is one to bring it back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray &&
        m_tray->Icon().isVisible()) {
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
    event->ignore();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // After the drop has ended: opening notebooks and dialogs must not run inside it.
    QTimer::singleShot(0, this, [this, urls] { DropFiles(urls); });
}

void CMainFrame::DropFiles(const QList<QUrl>& urls) {
    ShowMainWindow();
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        // Only local files: QUrl decodes the address's escapes into the absolute path.
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        if (path.endsWith(QStringLiteral(".tsl"), Qt::CaseInsensitive) &&
            !IsPathTooLong(path.toStdString())) {
            OpenNotebook(path);
        } else {
            paths.push_back(path.toStdString());
        }
    }
    std::vector<std::string> refused;
    std::vector<CImportRequest> requests = RequestsFromFiles(paths, &refused);
    for (const std::string& path : refused)
        Messages().ShowMessage(kMsgPathTooLong, MessageButtons::Ok, {path});
    m_imports->Receive(std::move(requests), false, false);
}

}  // namespace tessely
