#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "model/PasswordPrompt.h"
#include "views/QtMessageSink.h"

namespace tessely {

class MessageSink;

// Asks for the password of an opening-protected notebook with the password dialog.
class QtPasswordPrompt : public PasswordPrompt {
public:
    // messages shows the dialog's refusals; null shows them as message boxes over parent.
    explicit QtPasswordPrompt(QWidget* parent = nullptr, MessageSink* messages = nullptr);

    // Called just before the dialog opens and after it closes (true, then false), so
    // that a docked main window can keep itself shown meanwhile.
    void SetModalHook(std::function<void(bool open)> hook) { m_modalHook = std::move(hook); }

    bool AskToOpen(CDocProtected& protection, const std::string& notebookName) override;

private:
    QPointer<QWidget> m_parent;
    MessageSink* m_messages;
    QtMessageSink m_boxes;
    std::function<void(bool)> m_modalHook;
};

}  // namespace tessely
