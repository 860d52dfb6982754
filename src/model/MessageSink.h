#pragma once
// How the model tells the user something: a message by its number in the language
// resources. The GUI shows a message box; the command-line tool prints the text.

namespace tessely {

enum class MessageButtons { Ok, YesNo, AbortRetryIgnore };
enum class MessageAnswer { Ok, Yes, No, Abort, Retry, Ignore, Cancel };

// Frequently used message numbers.
namespace msg {
constexpr int kGenericFailure = 33049;
constexpr int kNameTaken = 33017;
constexpr int kWriteProtected = 33076;
constexpr int kWrongExtension = 33085;
}  // namespace msg

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Refusals and failures use Ok with an exclamation icon; questions use the other buttons.
    virtual MessageAnswer ShowMessage(int stringId, MessageButtons buttons = MessageButtons::Ok) = 0;
};

// Answers every question with its safe choice and shows nothing.
class SilentMessageSink : public MessageSink {
public:
    MessageAnswer ShowMessage(int, MessageButtons buttons) override {
        switch (buttons) {
            case MessageButtons::YesNo: return MessageAnswer::No;
            case MessageButtons::AbortRetryIgnore: return MessageAnswer::Abort;
            default: return MessageAnswer::Ok;
        }
    }
};

}  // namespace tessely
