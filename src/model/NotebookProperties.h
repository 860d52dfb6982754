#pragma once
// What the notebook properties dialog shows and changes, without the dialog.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace tessely {

class CTesselyDoc;

struct NotebookProperties {
    std::string text1;
    std::string text2;
    bool editable = true;  // the texts can be changed: not write-protected
    std::size_t noteCount = 0;
    bool hasFile = false;      // the notebook has a file that can be read
    std::uint64_t sizeKb = 0;  // the file's size in units of 1,000 bytes
    std::time_t created = 0;   // the file's birth time where the file system keeps one
    std::time_t modified = 0;
};

NotebookProperties ReadNotebookProperties(const CTesselyDoc& doc);
// Takes the edited texts (refused while write-protected) and marks the change.
bool ApplyNotebookProperties(CTesselyDoc& doc, const std::string& text1, const std::string& text2);

}  // namespace tessely
