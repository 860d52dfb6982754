#pragma once
// The About box: the program's name and version, and two links (the web site and the mail
// address of the language texts) that open in the desktop's programs.

#include <QDialog>
#include <QLabel>
#include <QUrl>
#include <functional>

namespace tessely {

// A text that opens its target when clicked: underlined blue, red while pressed, purple
// once it has been opened.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, const QUrl& target, QWidget* parent = nullptr);
    bool Visited() const { return m_visited; }
    QUrl Target() const { return m_target; }
    // Opens a target; the desktop's handler unless a test puts its own.
    static std::function<bool(const QUrl&)>& Opener();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Paint(const QColor& colour);
    QUrl m_target;
    bool m_visited = false;
};

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    LinkLabel* SiteLink() const { return m_site; }
    LinkLabel* MailLink() const { return m_mail; }

private:
    LinkLabel* m_site = nullptr;
    LinkLabel* m_mail = nullptr;
};

}  // namespace tessely
