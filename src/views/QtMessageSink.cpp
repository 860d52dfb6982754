/*
 * Turns a message id and its arguments into a modal message box: the language text is formatted
 * with the arguments, icon and buttons follow the requested set, and the clicked button is mapped
 * back to a MessageAnswer. The box sits over the given parent, or over the active window when that
 * parent was never set or has been deleted. The overwrite, save-as and reload choice uses its own
 * buttons and returns from its own branch; every other set is answered by the mapping of standard
 * buttons at the end.
 */
#include "views/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "views/UiText.h"

namespace tessely {

namespace {
// The choices offered before a save over a notebook another program changed.
constexpr int kTextOverwrite = 33272;
constexpr int kTextSaveAs = 33273;
constexpr int kTextReload = 33274;
}  // namespace

MessageAnswer QtMessageSink::ShowMessage(int stringId, MessageButtons buttons,
                                         const std::vector<std::string>& args) {
    std::vector<FormatArg> formatArgs(args.begin(), args.end());
    QString text = QString::fromStdString(FormatChecked(UiLanguage().Text(stringId), formatArgs));
    // A text that formats to nothing still shows the id, so that id 123 gives "(123)".
    if (text.isEmpty()) text = QStringLiteral("(%1)").arg(stringId);

    // m_parent is a QPointer, so a deleted parent reads as null and the box falls back to the
    // active window.
    QMessageBox box(buttons == MessageButtons::Ok ? QMessageBox::Warning : QMessageBox::Information,
                    QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                    m_parent ? m_parent.data() : QApplication::activeWindow());
    switch (buttons) {
        case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MessageButtons::AbortRetryIgnore:
            box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
            break;
        case MessageButtons::OverwriteSaveAsReload: {
            const std::pair<int, MessageAnswer> choices[] = {
                {kTextOverwrite, MessageAnswer::Overwrite},
                {kTextSaveAs, MessageAnswer::SaveAs},
                {kTextReload, MessageAnswer::Reload}};
            std::vector<std::pair<QAbstractButton*, MessageAnswer>> buttonAnswers;
            // All three buttons carry AcceptRole, so exec's result cannot tell them apart; the
            // clicked button is matched against these recorded pointers instead.
            for (auto [textId, answer] : choices) {
                buttonAnswers.emplace_back(box.addButton(UiText(textId), QMessageBox::AcceptRole),
                                           answer);
            }
            // The standard Cancel button is the default, so Enter without a choice answers Cancel.
            box.setDefaultButton(box.addButton(QMessageBox::Cancel));
            box.exec();
            for (auto [button, answer] : buttonAnswers) {
                if (box.clickedButton() == button) return answer;
            }
            // Reached by the Cancel button and by any close that clicked none of the three.
            return MessageAnswer::Cancel;
        }
    }
    // exec returns the standard button that was clicked.
    switch (box.exec()) {
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Abort: return MessageAnswer::Abort;
        case QMessageBox::Retry: return MessageAnswer::Retry;
        case QMessageBox::Ignore: return MessageAnswer::Ignore;
        // Also reached by the Ok button, which no case lists; for the Ok set that gives
        // MessageAnswer::Ok.
        default:
            // A box closed with Escape answers its safe choice.
            return buttons == MessageButtons::Ok                 ? MessageAnswer::Ok
                   : buttons == MessageButtons::YesNo            ? MessageAnswer::No
                   : buttons == MessageButtons::AbortRetryIgnore ? MessageAnswer::Abort
                                                                 : MessageAnswer::Cancel;
    }
}

}  // namespace tessely
