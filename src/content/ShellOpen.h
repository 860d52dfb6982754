#pragma once
#include <functional>
#include <string>

namespace tessely {

class CNote;
class WorkingArea;

// Hands a path to the desktop's program for its type; the platform layer provides it.
using ShellOpener = std::function<bool(const std::string& path)>;

// Opens the note with the program for its type, writing its working file first when
// needed. False (show message 33255) when it cannot be opened.
bool OpenWithShell(CNote& note, WorkingArea& area, const ShellOpener& open);

// Files and addresses that must never be handed to the desktop to open: programs and
// scripts would run rather than show.
bool IsSafeToOpen(const std::string& path);

}  // namespace tessely
