#pragma once
#include <cstdint>
#include <string>

namespace tessely {

class ArchiveReader;
class ArchiveWriter;

// The global key combination that brings the main window forward. Key codes are
// the classic virtual-key numbers the options file has always held: '0'-'9' and
// 'A'-'Z' by their character codes, F1-F12 as 112-123. Registering the key with the
// window system is the platform layer's job; this record only describes it.
class HotKey {
public:
    static constexpr std::int32_t kF1 = 112;
    static constexpr std::int32_t kF12 = 123;
    static constexpr std::int32_t kDefaultKeyCode = kF1 + 10;  // F11

    // The combination as shown to the user, e.g. "Ctrl+Shift+F11". A key code that
    // is not valid adds nothing, so the text may end in a modifier or be empty.
    std::string HotKeyText() const;

    // 48-90 (digits, letters and the few signs between them) or F1-F12.
    static bool IsValidKey(std::int32_t keyCode);
    bool IsValidKey() const { return IsValidKey(m_keyCode); }

    // The file keeps the fields as enabled, Alt, Ctrl, Shift, key code, which is not
    // the order below. A failure propagates with the fields read so far kept.
    void Read(ArchiveReader& ar);
    void Write(ArchiveWriter& ar) const;

    bool operator==(const HotKey&) const = default;

    bool m_enabled = true;
    bool m_ctrl = true;
    bool m_shift = true;
    bool m_alt = false;
    std::int32_t m_keyCode = kDefaultKeyCode;
};

}  // namespace tessely
