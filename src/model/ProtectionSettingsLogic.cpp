/*
 * Drives the protection settings dialog: InitialChoice and OldPasswordEnabled set up the controls
 * from the notebook's protection, and OnOk checks the inputs in a fixed order before storing the
 * new password and mode. Wrong old passwords are counted per dialog, as in the password dialog.
 */
#include "model/ProtectionSettingsLogic.h"

#include "model/CDocProtected.h"
#include "model/MessageSink.h"

namespace tessely {

std::int32_t ProtectionSettingsLogic::InitialChoice() const {
    std::int32_t mode = m_protection.m_mode;
    // Any stored mode other than the two protections selects no button.
    return mode == CDocProtected::kWriteProtected || mode == CDocProtected::kOpenProtected ? mode
                                                                                           : 0;
}

bool ProtectionSettingsLogic::OldPasswordEnabled() const { return m_protection.HasPassword(); }

DialogStep ProtectionSettingsLogic::OnOk(const std::string& newPassword,
                                         const std::string& confirmation,
                                         const std::string& oldPassword, std::int32_t choice) {
    if (choice != CDocProtected::kWriteProtected && choice != CDocProtected::kOpenProtected) {
        m_messages.ShowMessage(msg::kChooseProtection);
        return DialogStep::StayOpen;
    }
    // The old password is asked for only when one is set; a notebook without one takes a new
    // password directly.
    if (m_protection.HasPassword()) {
        if (oldPassword.empty()) {
            m_messages.ShowMessage(msg::kEmptyPassword);
            return DialogStep::StayOpen;
        }
        if (!m_protection.CheckPassword(oldPassword)) {
            m_messages.ShowMessage(msg::kWrongPassword);
            return ++m_wrongAttempts >= kMaxPasswordAttempts ? DialogStep::CloseCancel
                                                             : DialogStep::StayOpen;
        }
    }
    // Checked after the old password, so a mistyped confirmation never costs an attempt.
    if (newPassword != confirmation) {
        m_messages.ShowMessage(msg::kPasswordsDiffer);
        return DialogStep::StayOpen;
    }
    m_protection.SetPassword(newPassword, choice);
    return DialogStep::CloseOk;
}

}  // namespace tessely
