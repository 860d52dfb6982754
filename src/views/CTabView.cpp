/*
 * Keeps only the visible page of a tab bar enabled: OnCurrentChanged disables the page left and
 * enables and focuses the one shown, with m_visible remembering which page was current.
 */
#include "views/CTabView.h"

namespace tessely {

CTabView::CTabView(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(true);
    connect(this, &QTabWidget::currentChanged, this, &CTabView::OnCurrentChanged);
}

void CTabView::AddPage(const QString& label, QWidget* view) {
    int index = addTab(view, label.left(kMaxLabel));
    setTabToolTip(index, label);
    if (index == 0) {
        m_visible = 0;
    } else {
        view->setEnabled(false);
    }
}

void CTabView::SelectPage(int index) {
    if (index < 0 || index >= count()) return;
    setCurrentIndex(index);
    // setCurrentIndex emits currentChanged only on a change, so this call enables and focuses the
    // page even when it is already current.
    OnCurrentChanged(index);
}

void CTabView::OnCurrentChanged(int index) {
    if (index < 0) return;
    if (m_visible >= 0 && m_visible < count() && m_visible != index)
        widget(m_visible)->setEnabled(false);
    QWidget* page = widget(index);
    page->setEnabled(true);
    page->setFocus();
    m_visible = index;
}

}  // namespace tessely
