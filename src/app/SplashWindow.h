#pragma once
// The window shown while the application starts: the program's picture in the middle of
// the screen. It stays at least a given time from the start, and goes at once on any key
// or mouse press in the application (which it swallows) and whenever a dialog or message
// box is about to show, so it never covers one.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace tessely {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // shownSince: when the start began; the window goes minimumMs after that.
    SplashWindow(const QElapsedTimer& shownSince, int minimumMs, QWidget* owner = nullptr);
    ~SplashWindow() override;

    static constexpr int kMinimumMs = 1500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Finish();
    QTimer m_timer;
    bool m_finished = false;
};

}  // namespace tessely
