#pragma once
// Mail hand-over through xdg-utils: the desktop's mail program opens a new message
// with the files attached, and the user addresses and sends it there.

#include <string>
#include <vector>

namespace tessely {

// True when an executable "xdg-email" lies in one of the absolute folders of $PATH.
bool IsMailAvailable();

// Runs "xdg-email --attach FILE --attach FILE ..." (no shell) and waits for it. False
// with error set when xdg-email is missing, cannot be started or exits with a failure.
// Fits MailSender.
bool SendWithXdgEmail(const std::vector<std::string>& files, std::string& error);

}  // namespace tessely
