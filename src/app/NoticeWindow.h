#pragma once
// The small notice that says what a quick import added: one line on light yellow, in the
// middle of the screen, on top of everything, gone by itself after 1.2 seconds. There is
// never more than one.

#include <QWidget>

namespace tessely {

class NoticeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLifetimeMs = 1200;

    // Shows text, replacing a notice still shown.
    static NoticeWindow* Show(const QString& text);
    // The notice shown now, or null.
    static NoticeWindow* Current();

    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit NoticeWindow(const QString& text);
    QString m_text;
};

}  // namespace tessely
