#pragma once
// The application's icon in the desktop's tray: a click brings the main window back, the
// right button offers the tray menu. Made only where the desktop has a tray, since the
// window hides itself into the icon when minimised.

#include <QObject>
#include <QSystemTrayIcon>

class QMenu;

namespace tessely {

class CMainFrame;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(CMainFrame& frame);
    ~TrayIcon() override;

    // Whether the desktop shows tray icons now.
    static bool Available();
    QSystemTrayIcon& Icon() { return m_icon; }
    QMenu* Menu() const { return m_menu; }

private:
    CMainFrame& m_frame;
    QSystemTrayIcon m_icon;
    QMenu* m_menu = nullptr;
};

}  // namespace tessely
