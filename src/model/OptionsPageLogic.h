#pragma once
// What the options dialog edits, without its widgets: the values its pages show, which
// controls are enabled, the bounds the values must keep and how a pressed key becomes the
// hot key. The dialog copies the record in, lets the pages change this copy, and writes it
// back only when every value is acceptable.

#include <cstdint>

#include "model/CAppOption.h"
#include "model/HotKey.h"

namespace tessely {

class OptionsPageLogic {
public:
    static constexpr int kMaxIntervalMinutes = 600;
    static constexpr int kMsPerMinute = 60 * 1000;
    // Each import is a thread and a connection of its own; more than this gains nothing and
    // can starve the desktop.
    static constexpr int kMinImports = 1;
    static constexpr int kMaxImports = 20;
    static constexpr int kMinAttempts = 1;
    static constexpr int kMaxAttempts = 100000;

    // Why the values cannot be applied; the dialog names the field and shows its bounds.
    enum class Problem {
        None,
        IntervalOutOfRange,
        ImportsOutOfRange,
        AttemptsOutOfRange,
        HotKeyNotUsable,
    };

    struct Enabling {
        bool interval = false;  // while autosave is ticked
        bool hotKey = false;    // while the hot key is enabled
        bool snap = false;      // snap and slide-away while docking is ticked
        bool proxy = false;     // user name and password while proxy authentication is ticked
    };

    explicit OptionsPageLogic(const CAppOption& options);

    // General page.
    bool m_autosave;
    int m_intervalMinutes;
    bool m_dock;
    bool m_snap;
    // Auto-hide of the docked window. Kept in the settings store, not in the record: the
    // dialog fills it in and stores it.
    bool m_slideAway = true;
    bool m_hotKeyEnabled;
    HotKey m_hotKey;  // the working copy the hot-key field shows
    bool m_hotKeyChanged = false;
    bool m_openLast;
    // Edit page.
    bool m_showDetails;
    bool m_showBorders;
    bool m_popupBlocking;
    bool m_editPageOption;
    bool m_openForViewing;  // false: notes open in the editor
    // Download page.
    bool m_captureResources;
    int m_maxImports;
    int m_attempts;
    bool m_retryWithoutLimit;
    bool m_proxyAuthentication;
    std::string m_proxyUserName;
    std::string m_proxyPassword;

    Enabling Enabled() const;
    // Unticking docking unticks snapping too: a window that does not dock has no corner.
    void SetDock(bool dock);

    // A key pressed in the hot-key field. Taken (true) when it is a letter, a digit or
    // F1-F12 held with Ctrl or Alt, or a function key with any modifiers: a bare letter
    // grabbed from the whole desktop would stop the user typing it anywhere else.
    bool OfferHotKey(bool ctrl, bool shift, bool alt, std::int32_t keyCode);
    static bool IsUsableHotKey(const HotKey& key);

    // The first value that cannot be applied, in the order the pages show them.
    Problem Check() const;
    // Writes the values into options; fields no page edits keep their values. Only call
    // when Check() gives None.
    void ApplyTo(CAppOption& options) const;
};

}  // namespace tessely
