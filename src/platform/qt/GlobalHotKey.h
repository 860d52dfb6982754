#pragma once
// A key combination that reaches the application wherever the focus is, grabbed from the
// X server on its root window. Without X11 (Wayland, no display) nothing can be grabbed
// and Register says so.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

namespace tessely {

class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Result {
        Registered,
        Taken,          // another program holds the combination
        NeedsModifier,  // only function keys may go without Ctrl or Alt
        InvalidKey,
        Unsupported,  // no X11 display
    };

    explicit GlobalHotKey(QObject* parent = nullptr);
    // Releases the key.
    ~GlobalHotKey() override;

    // keyCode: '0'-'9', 'A'-'Z' by character code, F1-F12 as 112-123 (as the options keep
    // them). Any key registered before is released first.
    Result Register(bool ctrl, bool alt, bool shift, std::int32_t keyCode);
    void Unregister();
    bool IsRegistered() const { return m_keycode != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated();

private:
    std::uint8_t m_keycode = 0;
    std::uint16_t m_modifiers = 0;
};

}  // namespace tessely
