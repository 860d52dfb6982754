/*
 * Installs itself as an event filter on a tab widget's bar, placed at the bottom, so that a drag
 * hovering over a tab switches to that tab while every drop on the bar is refused.
 */
#include "app/CNotebookTabBar.h"

#include <QDragMoveEvent>
#include <QTabBar>
#include <QTabWidget>

namespace tessely {

// Parented to the tab widget, so it lives as long as the tabs it filters.
CNotebookTabBar::CNotebookTabBar(QTabWidget& tabs) : QObject(&tabs), m_tabs(tabs) {
    m_tabs.setTabPosition(QTabWidget::South);
    QTabBar* bar = m_tabs.tabBar();
    bar->setAcceptDrops(true);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setExpanding(false);
    bar->installEventFilter(this);
}

bool CNotebookTabBar::eventFilter(QObject* watched, QEvent* event) {
    QTabBar* bar = m_tabs.tabBar();
    if (watched != bar) return false;
    switch (event->type()) {
        case QEvent::DragEnter:
            // Taken so that the moves over the tabs arrive; the drop itself is refused.
            static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            // A point between or past the tabs gives -1 and changes nothing.
            const int index = bar->tabAt(move->position().toPoint());
            if (index >= 0 && index != m_tabs.currentIndex()) m_tabs.setCurrentIndex(index);
            move->ignore();
            return true;
        }
        case QEvent::Drop: event->ignore(); return true;
        default: return false;
    }
}

}  // namespace tessely
