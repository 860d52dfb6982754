/*
 * Reads tip lines from a file while tracking a byte offset by hand, so a position saved from
 * Position can be restored with SeekTo later. ReadLine is the only step that advances the offset
 * while reading; NextTip builds the wrap to the top and the single-pass stop on it.
 */
#include "model/TipReader.h"

#include <sys/stat.h>

#include <ctime>

namespace tessely {

bool TipReader::Open(const std::string& path) {
    m_file.close();
    m_file.clear();
    m_position = 0;
    m_file.open(path, std::ios::in | std::ios::binary);
    if (!m_file.is_open()) return false;
    m_file.seekg(0, std::ios::end);
    // tellg gives -1 on failure; the size then counts as 0, so SeekTo sends every position to the
    // top.
    m_size = static_cast<std::int64_t>(m_file.tellg());
    if (m_size < 0) m_size = 0;
    m_file.seekg(0);
    return true;
}

std::string TipReader::ModificationStamp(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    // ctime_r needs 26 bytes; its text ends with a newline, trimmed below.
    char buffer[64] = {};
    const std::time_t time = info.st_mtime;
    if (!::ctime_r(&time, buffer)) return {};
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

void TipReader::SeekTo(std::int64_t position) {
    if (!IsOpen()) return;
    m_file.clear();
    if (position <= 0 || position >= m_size) {
        m_position = 0;
        m_file.seekg(0);
        return;
    }
    // Only the start of a line is a place to begin: look at the byte before.
    m_file.seekg(position - 1);
    char before = '\0';
    m_file.get(before);
    // Set before ReadLine, which adds the length of the partial line it skips, so the offset lands
    // on the next line's start.
    m_position = position;
    if (before != '\n') {
        std::string rest;
        ReadLine(rest);
    }
}

bool TipReader::IsTipLine(const std::string& line) {
    if (line.empty()) return false;
    const char first = line.front();
    return first != '\t' && first != ' ' && first != ';' && first != '\r' && first != '\n';
}

bool TipReader::ReadLine(std::string& line) {
    if (!std::getline(m_file, line)) return false;
    const bool ended = !m_file.eof();
    // The newline is counted only when getline stopped on one, not when the last line ends the
    // file; a CRLF line's '\r' is counted before it is dropped, so the offset stays in bytes.
    m_position += static_cast<std::int64_t>(line.size()) + (ended ? 1 : 0);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::optional<std::string> TipReader::NextTip() {
    if (!IsOpen()) return std::nullopt;
    const std::int64_t start = m_position;
    bool wrapped = false;
    std::string line;
    for (;;) {
        const std::int64_t lineStart = m_position;
        if (wrapped && lineStart >= start) return std::nullopt;
        if (!ReadLine(line)) {
            if (wrapped) return std::nullopt;
            wrapped = true;
            m_file.clear();
            m_file.seekg(0);
            m_position = 0;
            continue;
        }
        if (IsTipLine(line)) return line;
    }
}

}  // namespace tessely
