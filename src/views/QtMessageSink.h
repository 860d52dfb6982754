#pragma once
#include <QPointer>
#include <QWidget>

#include "model/MessageSink.h"

namespace tessely {

// Shows the model's messages as message boxes over a window, with texts from the
// language resources: refusals with an exclamation icon, questions with an information icon.
class QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    MessageAnswer ShowMessage(int stringId, MessageButtons buttons,
                              const std::vector<std::string>& args) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace tessely
