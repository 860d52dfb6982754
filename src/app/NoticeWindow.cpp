/*
 * Shows one short notice on top of other windows. Show closes the notice held in the static
 * pointer before it creates the next one, and each notice closes itself after kLifetimeMs and is
 * then deleted.
 */
#include "app/NoticeWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "views/TreeImages.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextCaption = 33147;
constexpr int kWidth = 300;
constexpr int kHeight = 50;

// A QPointer, so it reads null once the closed notice has been deleted.
QPointer<NoticeWindow>& Shown() {
    static QPointer<NoticeWindow> shown;
    return shown;
}
}  // namespace

NoticeWindow::NoticeWindow(const QString& text)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_text(text) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The user goes on where they were: the notice never takes the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(UiText(kTextCaption));
    setWindowIcon(AppIcon());
    setFixedSize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the primary screen: on a 1920 by 1080 screen at the origin it goes to x 810,
        // y 515.
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    // The window is the timer's context, so the timer is dropped if the notice is deleted first.
    QTimer::singleShot(kLifetimeMs, this, &QWidget::close);
}

NoticeWindow* NoticeWindow::Show(const QString& text) {
    if (Shown()) {
        Shown()->close();
        Shown().clear();
    }
    auto* notice = new NoticeWindow(text);
    Shown() = notice;
    notice->show();
    return notice;
}

NoticeWindow* NoticeWindow::Current() {
    // Also null for a notice that has closed but is not yet deleted.
    return Shown() && Shown()->isVisible() ? Shown().data() : nullptr;
}

void NoticeWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 200));
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

}  // namespace tessely
