#pragma once
// Several views as pages of one tab bar, one page visible at a time.

#include <QTabWidget>

namespace tessely {

class CTabView : public QTabWidget {
    Q_OBJECT
public:
    // Labels longer than this are cut.
    static constexpr int kMaxLabel = 31;

    explicit CTabView(QWidget* parent = nullptr);

    // Appends a page; every page but the first starts hidden and disabled.
    void AddPage(const QString& label, QWidget* view);
    void SelectPage(int index);
    QWidget* VisiblePage() const { return currentWidget(); }

private:
    void OnCurrentChanged(int index);
    int m_visible = -1;
};

}  // namespace tessely
