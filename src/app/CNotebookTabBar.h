#pragma once
// The strip of notebook tabs at the bottom of the main window: one tab per open notebook
// with its icon and title. Dragging something over a tab brings that notebook forward, so
// that notes can be dropped into another notebook; the strip itself takes no drop.

#include <QObject>

class QTabWidget;

namespace tessely {

class CNotebookTabBar : public QObject {
    Q_OBJECT
public:
    explicit CNotebookTabBar(QTabWidget& tabs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget& m_tabs;
};

}  // namespace tessely
