#pragma once
#include <string>

namespace tessely {

class CTesselyDoc;

// The working root: plain copies of notes for display live here, including notes of
// password-protected notebooks, so it is private to the user (0700) and only ever
// holds our own "tsl..." entries.
class WorkingArea {
public:
    explicit WorkingArea(std::string root) : m_root(std::move(root)) {}

    // Creates the root (and its parents) when missing and makes it private. False
    // with error set when it cannot be made or is not a folder of ours.
    bool Prepare(std::string& error);
    const std::string& Root() const { return m_root; }

    // The notebook's working folder, created when missing; empty when it cannot be.
    std::string GetWorkingFolder(CTesselyDoc& doc, bool fullPath);

    // Removes every "tsl..." entry of the root; never follows a link out of it.
    void DeleteWorkingFiles();

private:
    std::string m_root;
};

}  // namespace tessely
