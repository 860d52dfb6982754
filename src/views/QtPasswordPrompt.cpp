/*
 * Asks for an opening-protected notebook's password with a modal PasswordDialog and reports
 * whether it was accepted.
 */
#include "views/QtPasswordPrompt.h"

#include "views/PasswordDialog.h"

namespace tessely {

QtPasswordPrompt::QtPasswordPrompt(QWidget* parent, MessageSink* messages)
    : m_parent(parent), m_messages(messages), m_boxes(parent) {}

bool QtPasswordPrompt::AskToOpen(CDocProtected& protection, const std::string& notebookName) {
    // Without a sink from the constructor, refusals go to m_boxes, message boxes over the same
    // parent.
    PasswordDialog dialog(protection, false, m_messages ? *m_messages : m_boxes, m_parent.data(),
                          QString::fromStdString(notebookName));
    if (m_modalHook) m_modalHook(true);
    bool proved = dialog.exec() == QDialog::Accepted;
    if (m_modalHook) m_modalHook(false);
    return proved;
}

}  // namespace tessely
