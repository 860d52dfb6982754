/*
 * Switches a QMainWindow into and out of full screen. Enter hides every bar that is visible,
 * remembering each through a guarded pointer, then adds a movable bar holding the toggle action
 * and shows the window full screen. Leave deletes that bar, shows the remembered bars again and
 * restores either the maximized state or the normal geometry. m_on makes a repeated Enter or Leave
 * do nothing, so the state saved by Enter is used by exactly one Leave.
 */
#include "app/FullScreenMode.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace tessely {

// Parented to the window, so this object goes away with it.
FullScreenMode::FullScreenMode(QMainWindow& window, QAction* toggle, QWidget* tabs)
    : QObject(&window), m_window(window), m_toggle(toggle), m_tabs(tabs) {}

void FullScreenMode::Enter() {
    if (m_on) return;
    m_on = true;
    // Read before showFullScreen, which changes both the maximized state and the geometry.
    m_wasMaximized = m_window.isMaximized();
    m_normalGeometry = m_window.normalGeometry();
    m_hidden.clear();
    std::vector<QWidget*> bars;
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bars.push_back(bar);
    bars.push_back(m_window.menuBar());
    bars.push_back(m_window.statusBar());
    if (m_tabs) bars.push_back(m_tabs);
    for (QWidget* bar : bars) {
        // Only bars visible now are hidden and remembered, so a bar the user had already hidden
        // stays hidden after leaving.
        if (!bar->isVisible()) continue;
        m_hidden.emplace_back(bar);
        bar->hide();
    }
    // The way back stays in sight even without the menu.
    m_bar = new QToolBar(&m_window);
    m_bar->setObjectName(QStringLiteral("FullScreenBar"));
    m_bar->setFloatable(true);
    m_bar->setMovable(true);
    m_bar->addAction(m_toggle);
    m_window.addToolBar(Qt::TopToolBarArea, m_bar);
    m_window.showFullScreen();
    // Without a window manager that knows full-screen windows, cover the screen ourselves.
    if (QScreen* screen = m_window.screen()) m_window.setGeometry(screen->geometry());
}

void FullScreenMode::Leave() {
    if (!m_on) return;
    m_on = false;
    delete m_bar;
    for (const QPointer<QWidget>& bar : m_hidden) {
        // A bar destroyed during full screen reads as null through its QPointer and is skipped.
        if (bar) bar->show();
    }
    m_hidden.clear();
    if (m_wasMaximized) {
        m_window.showMaximized();
    } else {
        m_window.showNormal();
        // An invalid saved geometry is not applied; showNormal alone decides the place.
        if (m_normalGeometry.isValid()) m_window.setGeometry(m_normalGeometry);
    }
}

}  // namespace tessely
