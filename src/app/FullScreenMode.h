#pragma once
// The main window's full-screen mode: the bars and the notebook tabs go, the window covers
// the screen, and a small floating bar keeps the way back in sight. Leaving restores the
// bars that were shown and the window's place.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;
class QWidget;

namespace tessely {

class FullScreenMode : public QObject {
    Q_OBJECT
public:
    // toggle is the command's action, shown on the floating bar; tabs are hidden with the bars.
    FullScreenMode(QMainWindow& window, QAction* toggle, QWidget* tabs);

    bool IsOn() const { return m_on; }
    void Enter();
    void Leave();
    void Toggle() { m_on ? Leave() : Enter(); }

private:
    QMainWindow& m_window;
    QAction* m_toggle;
    QPointer<QWidget> m_tabs;
    bool m_on = false;
    bool m_wasMaximized = false;
    QRect m_normalGeometry;
    // The bars that were visible before, shown again on leaving.
    std::vector<QPointer<QWidget>> m_hidden;
    QPointer<QToolBar> m_bar;
};

}  // namespace tessely
