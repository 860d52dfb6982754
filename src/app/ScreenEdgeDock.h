#pragma once
// Docks the main window at a screen edge: the user drags it to an edge, where it becomes a
// frameless bar that stays on top; with slide-away on it slides out of view, leaving a thin
// strip, when the mouse leaves it and nothing of the application needs it, and slides back
// when the mouse touches the strip. Without slide-away it reserves its strip of the desktop so
// that other windows keep clear of it. Follows the settings' docking group as it changes.

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <array>
#include <functional>

#include "model/DockGeometry.h"

class QWidget;

namespace tessely {

class AppSettings;

class ScreenEdgeDock : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckMs = 400;
    static constexpr int kBorder = 2;  // half the strip a hidden window leaves on screen

    ScreenEdgeDock(QWidget& window, AppSettings& settings);
    ~ScreenEdgeDock() override;

    // Docking can work on this desktop (not on Wayland, where windows cannot place themselves).
    static bool Supported();

    void DockOn();
    void DockOff();
    void SetEdge(int edge);
    void SlideIn() { Slide(true); }
    void SlideAway() { Slide(false); }

    bool Active() const { return m_active; }
    int Edge() const { return m_edge; }
    bool Shown() const { return m_shown; }
    bool SlideAwayOn() const { return m_autoHide; }
    bool Pending() const { return m_pending; }
    // Whether the window may slide out of view now.
    bool HidingAllowed() const;

    // Tests: the screens and the cursor.
    std::function<std::vector<DockScreen>()> screens;
    std::function<QPoint()> cursor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DockGeometry Geometry() const;
    DockRect WindowRect() const;
    void Place(const DockRect& rect);
    void Slide(bool shown);
    void SlideTo(const DockRect& target);
    void SlideStep();
    void Check();
    void ApplySettings();
    void SetDockedLook(bool docked);
    void UpdateStrut(const DockRect& docked);
    void ApplyStrut();
    void MoveSeen();
    void MoveEnded();
    void KeepFloatingRect();

    QWidget& m_window;
    AppSettings& m_settings;
    QTimer m_check;
    QTimer m_slideTimer;
    QTimer m_moveEnd;
    QElapsedTimer m_slideClock;
    DockRect m_slideFrom;
    DockRect m_slideTarget;
    bool m_active = false;
    bool m_pending = false;
    bool m_autoHide = true;
    bool m_shown = true;
    int m_edge = DockGeometry::kNone;
    int m_moveEdge = DockGeometry::kNone;  // proposed while the user drags
    std::array<int, 4> m_dockedSize{};
    DockRect m_floating;
    QRect m_floatingClient;   // the same without the frame, as the window's place is stored
    QElapsedTimer m_ownMove;  // our own moves are not the user's drags
    Qt::WindowFlags m_normalFlags;
    bool m_strutWanted = false;
    std::array<std::int64_t, 12> m_strut{};
    std::uint64_t m_strutWindow = 0;
    bool m_dragging = false;  // the user drags the docked window
    QPoint m_dragOffset;
};

}  // namespace tessely
