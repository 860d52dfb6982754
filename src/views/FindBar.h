#pragma once
// A find bar for a web view: the text to find, next and previous, match case, and a
// word when nothing matches. Escape or the close button hides it. Any QWebEngineView can
// have one (the note view as well as the editor): put it below the view in a layout.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWebEngineView;

namespace tessely {

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWebEngineView* view, QWidget* parent = nullptr);

    // Shows the bar with text (when not empty) and focuses it.
    void Open(const QString& text = QString());
    void Close();
    void FindNext(bool backward = false);
    QLineEdit* Field() const { return m_field; }
    // The last search's number of matches (-1 before any answer).
    int Matches() const { return m_matches; }

signals:
    void searched(int matches);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWebEngineView* m_view;
    QLineEdit* m_field = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QLabel* m_result = nullptr;
    int m_matches = -1;
};

}  // namespace tessely
