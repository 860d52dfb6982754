/*
 * Holds one shortcut and renders it for display as modifier names joined by "+". It is stored as
 * five longs in the order enabled, Alt, Ctrl, Shift, key code, which Read and Write must keep.
 */
#include "model/HotKey.h"

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"

namespace tessely {

std::string HotKey::HotKeyText() const {
    std::string text;
    auto add = [&text](const char* part) {
        if (!text.empty()) text += '+';
        text += part;
    };
    if (m_ctrl) add("Ctrl");
    if (m_shift) add("Shift");
    if (m_alt) add("Alt");
    // Codes 48..90 print as the single character of that code, and kF1..kF12 as F1..F12; any other
    // code adds nothing. Ctrl and Shift with kF1 + 2 give "Ctrl+Shift+F3".
    if (m_keyCode >= 48 && m_keyCode <= 90) {
        const char key[2] = {static_cast<char>(m_keyCode), '\0'};
        add(key);
    } else if (m_keyCode >= kF1 && m_keyCode <= kF12) {
        add(("F" + std::to_string(m_keyCode - kF1 + 1)).c_str());
    }
    return text;
}

bool HotKey::IsValidKey(std::int32_t keyCode) {
    return (keyCode >= 48 && keyCode <= 90) || (keyCode >= kF1 && keyCode <= kF12);
}

void HotKey::Read(ArchiveReader& ar) {
    m_enabled = ar.ReadLong() != 0;
    m_alt = ar.ReadLong() != 0;
    m_ctrl = ar.ReadLong() != 0;
    m_shift = ar.ReadLong() != 0;
    m_keyCode = ar.ReadLong();
}

void HotKey::Write(ArchiveWriter& ar) const {
    ar.WriteLong(m_enabled ? 1 : 0);
    ar.WriteLong(m_alt ? 1 : 0);
    ar.WriteLong(m_ctrl ? 1 : 0);
    ar.WriteLong(m_shift ? 1 : 0);
    ar.WriteLong(m_keyCode);
}

}  // namespace tessely
