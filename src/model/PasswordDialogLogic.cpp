/*
 * Checks the password typed into the password dialog against the notebook's protection and, with
 * remove set, lifts it; wrong passwords count toward kMaxPasswordAttempts.
 */
#include "model/PasswordDialogLogic.h"

#include "model/CDocProtected.h"
#include "model/MessageSink.h"

namespace tessely {

DialogStep PasswordDialogLogic::OnOk(const std::string& password) {
    // An empty entry only warns; it is not counted as a wrong attempt.
    if (password.empty()) {
        m_messages.ShowMessage(msg::kEmptyPassword);
        return DialogStep::StayOpen;
    }
    if (m_protection.CheckPassword(password)) {
        if (!m_remove) return DialogStep::CloseOk;
        return m_protection.RemovePassword(password) ? DialogStep::CloseOk
                                                     : DialogStep::CloseCancel;
    }
    m_messages.ShowMessage(msg::kWrongPassword);
    // Prefix increment: the first and second wrong passwords keep the dialog open, the third
    // closes it with Cancel.
    return ++m_wrongAttempts >= kMaxPasswordAttempts ? DialogStep::CloseCancel
                                                     : DialogStep::StayOpen;
}

}  // namespace tessely
