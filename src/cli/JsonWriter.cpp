/*
 * Builds indented JSON text in one string. Every value goes through BeforeValue, which adds a
 * comma before all but the first value at a level and starts a new line indented two spaces per
 * open level, except right after a key. Open and Close push and pop the per-level count, and Close
 * puts the bracket on its own line only when the level held values, so empty containers come out
 * as {} or []. Text that is not valid UTF-8 becomes an object holding its hex.
 */
#include "cli/JsonWriter.h"

#include "model/Utf.h"

namespace tessely {

std::string ToHex(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        // High nibble first: the byte 0xA5 gives "a" then "5".
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return hex;
}

void JsonWriter::Newline() {
    m_out += '\n';
    m_out.append(2 * m_counts.size(), ' ');
}

void JsonWriter::BeforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_counts.empty()) return;
    // Post-increment: the count is tested before it grows, so the first value at a level gets no
    // comma.
    if (m_counts.back()++ > 0) m_out += ',';
    Newline();
}

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    Quoted(key);
    m_out += ": ";
    m_afterKey = true;
}

void JsonWriter::Open(char c) {
    BeforeValue();
    m_out += c;
    m_counts.push_back(0);
}

void JsonWriter::Close(char c) {
    bool empty = m_counts.back() == 0;
    m_counts.pop_back();
    if (!empty) Newline();
    m_out += c;
    if (m_counts.empty()) m_out += '\n';
}

void JsonWriter::Scalar(const std::string& text) {
    BeforeValue();
    m_out += text;
}

void JsonWriter::Quoted(std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    m_out += '"';
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            case '\b': m_out += "\\b"; break;
            case '\f': m_out += "\\f"; break;
            default:
                if (c < 0x20) {
                    m_out += "\\u00";
                    m_out += kHex[c >> 4];
                    m_out += kHex[c & 15];
                } else {
                    m_out += ch;
                }
        }
    }
    m_out += '"';
}

void JsonWriter::String(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        BeforeValue();
        Quoted(bytes);
        return;
    }
    BeginObject();
    Field("hex", ToHex(bytes));
    EndObject();
}

}  // namespace tessely
