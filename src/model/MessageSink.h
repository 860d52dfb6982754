#pragma once
// How the model tells the user something: a message by its number in the language
// resources. The GUI shows a message box; the command-line tool prints the text.

#include <string>
#include <vector>

namespace tessely {

// OverwriteSaveAsReload: a notebook changed on disk is about to be saved over.
enum class MessageButtons { Ok, YesNo, YesNoCancel, AbortRetryIgnore, OverwriteSaveAsReload };
enum class MessageAnswer { Ok, Yes, No, Abort, Retry, Ignore, Cancel, Overwrite, SaveAs, Reload };

// Frequently used message numbers.
namespace msg {
constexpr int kNameTaken = 33017;
constexpr int kWrongPassword = 33027;
constexpr int kEmptyPassword = 33028;
constexpr int kPasswordsDiffer = 33029;
constexpr int kGenericFailure = 33049;
constexpr int kWriteProtected = 33076;
constexpr int kWrongExtension = 33085;
constexpr int kImportsRunning = 33087;
constexpr int kImportsWontStop = 33088;
constexpr int kChooseProtection = 33246;
// "Save the changes to %s?" asked before a modified notebook closes.
constexpr int kAskToSave = 33260;
// "The notebook %s could not be opened: %s" and its twin for saving: the file and why.
constexpr int kOpenFailed = 33266;
constexpr int kSaveFailed = 33267;
// "%s is open in another Tessely window or being changed by tessely-cli."
constexpr int kNotebookInUse = 33268;
// "%s was changed by another program since Tessely read it", asked before a save over it and
// offered as a reload when a window becomes active.
constexpr int kChangedOnDiskSave = 33270;
constexpr int kChangedOnDiskReload = 33271;
}  // namespace msg

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Refusals and failures use Ok with an exclamation icon; questions use the other
    // buttons. args fill the text's printf-style conversions, as strings.
    virtual MessageAnswer ShowMessage(int stringId, MessageButtons buttons = MessageButtons::Ok,
                                      const std::vector<std::string>& args = {}) = 0;
};

// Answers every question with its safe choice and shows nothing.
class SilentMessageSink : public MessageSink {
public:
    MessageAnswer ShowMessage(int, MessageButtons buttons,
                              const std::vector<std::string>&) override {
        switch (buttons) {
            case MessageButtons::YesNo: return MessageAnswer::No;
            case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
            case MessageButtons::AbortRetryIgnore: return MessageAnswer::Abort;
            case MessageButtons::OverwriteSaveAsReload: return MessageAnswer::Cancel;
            default: return MessageAnswer::Ok;
        }
    }
};

}  // namespace tessely
