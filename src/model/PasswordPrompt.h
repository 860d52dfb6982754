#pragma once
#include <optional>
#include <string>

namespace tessely {

class CDocProtected;

// Asks the user for a notebook's password; the GUI shows the password dialog.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // True when the user proved the password (the dialog closed with OK). notebookName (the
    // file's name) tells the user which notebook asks, when several open at once.
    virtual bool AskToOpen(CDocProtected& protection, const std::string& notebookName) = 0;
};

}  // namespace tessely
