#pragma once
// Reads the tips of the day from a text file, one tip a line, going round the file in a
// cycle and remembering where it stopped. Lines that start with a tab, a space or ";" and
// empty lines are not tips. Lines are read whole, however long.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace tessely {

class TipReader {
public:
    // False when the file cannot be opened for reading.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_file.is_open(); }

    // The file's modification time as text (ctime form without the line end); empty when it
    // cannot be read. A stored position is valid only while this stays the same.
    static std::string ModificationStamp(const std::string& path);

    // Where the next tip is looked for. A position past the end starts again at the top; one
    // in the middle of a line (the file was edited, or the value was) starts at the next line,
    // so no tip is ever shown cut.
    void SeekTo(std::int64_t position);
    std::int64_t Position() const { return m_position; }

    // The next tip, going on from the top after the last. Nothing when the file holds no tip
    // at all: the search stops after one pass over the file.
    std::optional<std::string> NextTip();

    static bool IsTipLine(const std::string& line);

private:
    bool ReadLine(std::string& line);

    std::ifstream m_file;
    std::int64_t m_position = 0;
    std::int64_t m_size = 0;
};

}  // namespace tessely
