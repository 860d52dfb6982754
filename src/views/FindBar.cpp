/*
 * Drives QWebEngineView::findText from a bar of widgets. Any edit of the text, Return, an arrow
 * click or a change to match case calls FindNext, which searches asynchronously. Its callback
 * stores the match count, shows the not-found word and emits searched. Open shows the bar and
 * focuses the field, Close clears the view's marks, hides the bar and gives focus back to the
 * view, and keyPressEvent maps Escape and Shift+Return.
 */
#include "views/FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextFind = 33319;
constexpr int kTextMatchCase = 33329;
constexpr int kTextNotFound = 33330;
}  // namespace

FindBar::FindBar(QWebEngineView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    auto* label = new QLabel(UiText(kTextFind), this);
    m_field = new QLineEdit(this);
    m_field->setClearButtonEnabled(true);
    label->setBuddy(m_field);
    auto button = [this](QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        return b;
    };
    QToolButton* previous = button(QStyle::SP_ArrowUp);
    QToolButton* next = button(QStyle::SP_ArrowDown);
    QToolButton* close = button(QStyle::SP_DialogCloseButton);
    m_matchCase = new QCheckBox(UiText(kTextMatchCase), this);
    m_result = new QLabel(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    layout->addWidget(m_field, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_result);
    layout->addWidget(close);
    // Each keystroke searches again, so the highlight follows the typed text. An emptied field
    // searches for empty text, the same call Close uses to clear the marks.
    connect(m_field, &QLineEdit::textChanged, this, [this] { FindNext(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(next, &QToolButton::clicked, this, [this] { FindNext(); });
    connect(previous, &QToolButton::clicked, this, [this] { FindNext(true); });
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { FindNext(); });
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    // The bar starts hidden; Open is what shows it.
    hide();
}

void FindBar::Open(const QString& text) {
    if (!text.isEmpty()) m_field->setText(text);
    show();
    m_field->setFocus();
    m_field->selectAll();
}

void FindBar::Close() {
    m_view->findText(QString());  // clears the marks
    m_result->clear();
    hide();
    m_view->setFocus();
}

void FindBar::FindNext(bool backward) {
    QWebEnginePage::FindFlags flags;
    if (backward) flags |= QWebEnginePage::FindBackward;
    if (m_matchCase->isChecked()) flags |= QWebEnginePage::FindCaseSensitively;
    const QString text = m_field->text();
    // The answer arrives later, possibly after the bar is destroyed; the QPointer is null then and
    // the callback returns without touching anything.
    QPointer<FindBar> self(this);
    m_view->findText(text, flags, [self, text](const QWebEngineFindTextResult& result) {
        if (!self) return;
        self->m_matches = result.numberOfMatches();
        self->m_result->setText(
            !text.isEmpty() && result.numberOfMatches() == 0 ? UiText(kTextNotFound) : QString());
        emit self->searched(result.numberOfMatches());
    });
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ShiftModifier)) {
        FindNext(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tessely
