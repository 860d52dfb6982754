/*
 * Holds an editable copy of the application options for the options dialog. The constructor copies
 * the record's fields in, the pages change the public fields or call SetDock and OfferHotKey, and
 * Enabled tells which controls to grey out. Check then ApplyTo write the copy back, so nothing
 * reaches the record before ApplyTo and a cancelled dialog leaves it as it was.
 */
#include "model/OptionsPageLogic.h"

namespace tessely {

OptionsPageLogic::OptionsPageLogic(const CAppOption& o)
    : m_autosave(o.m_autosave),
      m_intervalMinutes(o.m_autosaveInterval / kMsPerMinute),
      m_dock(o.m_dockAtScreenEdge),
      m_snap(o.m_snapToCorner),
      m_hotKeyEnabled(o.m_hotKey.m_enabled),
      m_hotKey(o.m_hotKey),
      m_openLast(o.m_openLastNotebook),
      m_showDetails(o.m_showDetails),
      m_showBorders(o.m_showBorders),
      m_popupBlocking(o.m_popupBlocking),
      m_editPageOption(o.m_editPageOption),
      m_openForViewing(o.m_openNotesForViewing == 1),
      m_captureResources(o.m_connection.m_captureResources),
      m_maxImports(o.m_maxSimultaneousImports),
      m_attempts(o.m_connection.m_attemptCount),
      m_retryWithoutLimit(o.m_connection.m_retryWithoutLimit),
      m_proxyAuthentication(o.m_connection.m_proxyAuthentication),
      m_proxyUserName(o.m_connection.m_proxyUserName),
      m_proxyPassword(o.m_connection.m_proxyPassword) {
    // A hand-edited file may hold a negative interval; the field shows 0, which means off.
    if (m_intervalMinutes < 0) m_intervalMinutes = 0;
}

OptionsPageLogic::Enabling OptionsPageLogic::Enabled() const {
    return Enabling{m_autosave, m_hotKeyEnabled, m_dock, m_proxyAuthentication};
}

void OptionsPageLogic::SetDock(bool dock) {
    m_dock = dock;
    if (!dock) m_snap = false;
}

bool OptionsPageLogic::IsUsableHotKey(const HotKey& key) {
    if (!key.IsValidKey()) return false;
    // The range test relies on kF1 through kF12 being consecutive codes. Shift never qualifies a
    // key on its own, so Shift+A is refused while Shift+F5 passes this test.
    const bool functionKey = key.m_keyCode >= HotKey::kF1 && key.m_keyCode <= HotKey::kF12;
    return functionKey || key.m_ctrl || key.m_alt;
}

bool OptionsPageLogic::OfferHotKey(bool ctrl, bool shift, bool alt, std::int32_t keyCode) {
    // Starting from the working copy keeps every other HotKey field, the enabled flag included; a
    // refused key leaves m_hotKey and m_hotKeyChanged untouched.
    HotKey candidate = m_hotKey;
    candidate.m_ctrl = ctrl;
    candidate.m_shift = shift;
    candidate.m_alt = alt;
    candidate.m_keyCode = keyCode;
    if (!IsUsableHotKey(candidate)) return false;
    m_hotKey = candidate;
    m_hotKeyChanged = true;
    return true;
}

OptionsPageLogic::Problem OptionsPageLogic::Check() const {
    // With the cap of 600 minutes, ApplyTo's product stays at most 36,000,000 ms, inside int.
    if (m_intervalMinutes < 0 || m_intervalMinutes > kMaxIntervalMinutes)
        return Problem::IntervalOutOfRange;
    // A disabled hot key is not checked, so an unusable stored key does not block the other pages.
    if (m_hotKeyEnabled && !IsUsableHotKey(m_hotKey)) return Problem::HotKeyNotUsable;
    if (m_maxImports < kMinImports || m_maxImports > kMaxImports) return Problem::ImportsOutOfRange;
    if (m_attempts < kMinAttempts || m_attempts > kMaxAttempts) return Problem::AttemptsOutOfRange;
    return Problem::None;
}

void OptionsPageLogic::ApplyTo(CAppOption& o) const {
    o.m_autosave = m_autosave;
    o.m_autosaveInterval = m_intervalMinutes * kMsPerMinute;
    o.m_dockAtScreenEdge = m_dock;
    // Snapping is stored only together with docking, whatever the snap box held.
    o.m_snapToCorner = m_dock && m_snap;
    // The record's hot key is replaced only when a key was offered or the enabled flag toggled, so
    // an untouched key keeps the record's own fields.
    if (m_hotKeyChanged || m_hotKeyEnabled != o.m_hotKey.m_enabled) {
        o.m_hotKey = m_hotKey;
        o.m_hotKey.m_enabled = m_hotKeyEnabled;
    }
    o.m_openLastNotebook = m_openLast;
    o.m_showDetails = m_showDetails;
    o.m_showBorders = m_showBorders;
    o.m_popupBlocking = m_popupBlocking;
    o.m_editPageOption = m_editPageOption;
    o.m_openNotesForViewing = m_openForViewing ? 1 : 0;
    ConnectionSettings& c = o.m_connection;
    c.m_captureResources = m_captureResources;
    o.m_maxSimultaneousImports = m_maxImports;
    c.m_attemptCount = m_attempts;
    c.m_retryWithoutLimit = m_retryWithoutLimit;
    c.m_proxyAuthentication = m_proxyAuthentication;
    c.m_proxyUserName = m_proxyUserName;
    c.m_proxyPassword = m_proxyPassword;
}

}  // namespace tessely
