#pragma once
// Handing a note and the files it needs to the user's mail program.

#include <functional>
#include <string>
#include <vector>

namespace tessely {

class CNote;
class WorkingArea;

// Hands files, in order, to the mail program (the platform's part). False with error
// set when they could not be handed over.
using MailSender = std::function<bool(const std::vector<std::string>& files, std::string& error)>;

// Mails a note. An "htm" note goes as its page named "<title>.htm", then one file per
// attachment key it lists that the notebook holds, named by the key; any other note
// as one file named like its working file (a link note: like the file it links to).
// The working file is written first when missing, so a note never shown mails too.
// Mail programs take a file's name from the file, so each mail gets a fresh private
// "tslmail<N>" folder in the working area holding copies under those names. The
// folder stays after send returns (the mail program may read it later) and goes with
// the other working files. False with error set when a file cannot be written or
// send fails.
bool SendByMail(CNote& note, WorkingArea& area, const MailSender& send, std::string* error);

}  // namespace tessely
