#pragma once
#include <cstdint>
#include <string>

#include "model/PasswordDialogLogic.h"

namespace tessely {

class CDocProtected;
class MessageSink;

// The protection settings dialog without its window.
class ProtectionSettingsLogic {
public:
    ProtectionSettingsLogic(CDocProtected& protection, MessageSink& messages)
        : m_protection(protection), m_messages(messages) {}

    // The option button selected when the dialog opens: 1, 2, or 0 for neither.
    std::int32_t InitialChoice() const;
    bool OldPasswordEnabled() const;
    // choice is the selected option button: 1 write protection, 2 opening
    // protection, 0 none selected. An empty new password removes the protection.
    DialogStep OnOk(const std::string& newPassword, const std::string& confirmation,
                    const std::string& oldPassword, std::int32_t choice);

private:
    CDocProtected& m_protection;
    MessageSink& m_messages;
    int m_wrongAttempts = 0;
};

}  // namespace tessely
