#pragma once
#include <string>

namespace tessely {

class CDocProtected;
class MessageSink;

// What a dialog does after its OK button.
enum class DialogStep { StayOpen, CloseOk, CloseCancel };

// Wrong attempts a password dialog allows before it gives up.
constexpr int kMaxPasswordAttempts = 3;

// The password dialog without its window: asked when an opening-protected notebook
// opens, or with remove set when the user lifts the protection.
class PasswordDialogLogic {
public:
    PasswordDialogLogic(CDocProtected& protection, bool remove, MessageSink& messages)
        : m_protection(protection), m_remove(remove), m_messages(messages) {}
    DialogStep OnOk(const std::string& password);

private:
    CDocProtected& m_protection;
    bool m_remove;
    MessageSink& m_messages;
    int m_wrongAttempts = 0;
};

}  // namespace tessely
