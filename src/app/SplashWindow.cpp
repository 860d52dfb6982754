/*
 * Shows a frameless splash centred on the primary screen, closed by a single-shot timer set to
 * what is left of minimumMs, or sooner by the application-wide filter. Finish is the one way out
 * and acts only once; since the widget deletes itself on close, closing it also destroys it.
 */
#include "app/SplashWindow.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "views/TreeImages.h"

namespace tessely {

namespace {
constexpr int kWidth = 360;
constexpr int kHeight = 200;
}  // namespace

SplashWindow::SplashWindow(const QElapsedTimer& shownSince, int minimumMs, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Moves the centre of the widget's own rect onto the centre of the screen.
        move(screen->geometry().center() - rect().center());
    }
    // The time still owed: a 1500 ms minimum with 400 ms elapsed leaves 1100; a timer never
    // started counts as zero elapsed, and a negative remainder becomes 0, firing on the next turn
    // of the loop.
    const qint64 left = minimumMs - (shownSince.isValid() ? shownSince.elapsed() : 0);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SplashWindow::Finish);
    m_timer.start(int(std::max<qint64>(0, left)));
    qApp->installEventFilter(this);
    show();
}

SplashWindow::~SplashWindow() { qApp->removeEventFilter(this); }

void SplashWindow::Finish() {
    // Guards against the timer and an event both finishing the splash.
    if (m_finished) return;
    m_finished = true;
    // The filter is removed before close, so later events no longer reach a widget that is about
    // to be deleted.
    qApp->removeEventFilter(this);
    QWidget* owner = parentWidget();
    close();
    // The owner repaints the area the splash covered.
    if (owner) owner->update();
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            Finish();
            return true;  // the press only closes the splash
        case QEvent::Show: {
            // A dialog is never hidden behind the splash.
            auto* widget = qobject_cast<QWidget*>(watched);
            // Any top-level dialog or modal window other than the splash ends it.
            if (widget && widget != this && widget->isWindow() &&
                (qobject_cast<QDialog*>(widget) || widget->isModal())) {
                Finish();
            }
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(0xFF, 0xFF, 0xE8));
    fill.setColorAt(1, QColor(0xE8, 0xE0, 0xC0));
    painter.fillRect(r, fill);
    painter.setPen(QColor(0x80, 0x70, 0x50));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    const QPixmap icon = AppIcon().pixmap(64, 64);
    painter.drawPixmap(24, (kHeight - 64) / 2, icon);
    QFont title = font();
    // The title is twice the widget's point size plus 4: 9 pt becomes 22 pt.
    title.setPointSize(title.pointSize() * 2 + 4);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::black);
    // The title sits at the bottom of the upper half, with the version just below it, both to the
    // right of the 64-pixel icon.
    painter.drawText(QRect(104, 0, kWidth - 112, kHeight / 2 + 16), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("Tessely"));
    painter.setFont(font());
    painter.drawText(QRect(106, kHeight / 2 + 22, kWidth - 112, 24), Qt::AlignLeft | Qt::AlignTop,
                     QApplication::applicationVersion());
}

}  // namespace tessely
