/*
 * Docks the window with three timers and two event filters. The filter on the window turns its
 * moves, presses, mouse entries and loss of activation into edge proposals and slides, and the
 * filter on the application raises the window's own dialogs while it is docked. ApplySettings
 * switches docking on or off. DockOn records the floating place and marks the dock pending, and
 * Check, every kCheckMs, later sends a pending window to its stored edge or slides a shown window
 * away once the cursor has left it. Moves settle through m_moveEnd, after which MoveEnded commits
 * the proposed edge through SetEdge, which chooses the look, the reserved strip and the slide
 * target.
 */
#include "app/ScreenEdgeDock.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "model/CAppOption.h"
#include "platform/qt/X11Strut.h"
#include "views/AppSettings.h"

namespace tessely {

namespace {

// How long moves must stop before a move or drag counts as finished; also how long after our own
// Place the reported moves are ignored as its echo.
constexpr int kMoveSettleMs = 300;
constexpr int kScrollBarSize = 16;  // how near the outer edge a drop must be to dock
constexpr const char* kSlideAwayKey = "Docking/SlideAway";

// DockRect keeps right and bottom exclusive, while QRect's right() and bottom() are inclusive,
// hence the +1: a QRect at (10,20) sized 100×50 becomes {10,20,110,70}.
DockRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
// The inverse of FromQRect, so a rect converted both ways comes back unchanged.
QRect ToQRect(const DockRect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

// Docked edges are the range kLeft to kBottom inclusive; every other edge value means the window
// is not docked.
bool IsRealEdge(int edge) { return edge >= DockGeometry::kLeft && edge <= DockGeometry::kBottom; }

// Each screen's full and available geometry, in Qt's screen order; used whenever the screens hook
// is unset.
std::vector<DockScreen> DefaultScreens() {
    std::vector<DockScreen> set;
    for (QScreen* screen : QGuiApplication::screens()) {
        set.push_back({FromQRect(screen->geometry()), FromQRect(screen->availableGeometry())});
    }
    return set;
}

}  // namespace

// The dock is a child of the window, so Qt deletes it together with the window.
ScreenEdgeDock::ScreenEdgeDock(QWidget& window, AppSettings& settings)
    : QObject(&window), m_window(window), m_settings(settings) {
    // Taken before any docking changes the flags; the floating look is always exactly these flags.
    m_normalFlags = window.windowFlags();
    m_check.setInterval(kCheckMs);
    connect(&m_check, &QTimer::timeout, this, &ScreenEdgeDock::Check);
    // One slide frame about every 15 ms; SlideStep derives each frame from elapsed time, so a late
    // tick only skips a frame.
    m_slideTimer.setInterval(15);
    connect(&m_slideTimer, &QTimer::timeout, this, &ScreenEdgeDock::SlideStep);
    m_moveEnd.setSingleShot(true);
    m_moveEnd.setInterval(kMoveSettleMs);
    connect(&m_moveEnd, &QTimer::timeout, this, &ScreenEdgeDock::MoveEnded);
    // A docking change re-runs ApplySettings; a stored window rect is put back to the floating one
    // while docked, so the place at an edge is not what the next start uses.
    connect(&settings, &AppSettings::changed, this, [this](AppSettings::Key key) {
        if (key == AppSettings::Key::Docking) ApplySettings();
        if (key == AppSettings::Key::WindowRect) KeepFloatingRect();
    });
    // The window's own events: moves, presses, mouse entry, activation and native window changes.
    m_window.installEventFilter(this);
    // Dialogs of the window, to keep them above it while it is docked.
    qApp->installEventFilter(this);
    // The window takes its place first; docking starts from there.
    QTimer::singleShot(0, this, &ScreenEdgeDock::ApplySettings);
}

// Undoes both filters installed by the constructor.
ScreenEdgeDock::~ScreenEdgeDock() {
    qApp->removeEventFilter(this);
    m_window.removeEventFilter(this);
}

// Decided by the platform name alone: any Qt platform whose name starts with wayland is refused,
// all others are allowed.
bool ScreenEdgeDock::Supported() {
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

// Slide-away lives in the raw settings store under kSlideAwayKey and defaults to on, while the
// docking switch comes from the options record.
void ScreenEdgeDock::ApplySettings() {
    const CAppOption& options = m_settings.Options();
    const bool autoHide =
        m_settings.Store().value(QString::fromLatin1(kSlideAwayKey), true).toBool();
    const bool wanted = options.m_dockAtScreenEdge && Supported();
    // Switching on only records the floating place; m_pending lets Check move the window to the
    // stored edge later.
    if (wanted && !m_active) {
        m_autoHide = autoHide;
        m_pending = true;
        DockOn();
        return;
    }
    // Switching off clears the pending flag so that no later Check can dock the window again.
    if (!wanted && m_active) {
        m_pending = false;
        DockOff();
        return;
    }
    // Already active: a changed slide-away setting is applied by setting the current edge again,
    // which recomputes the strip and the target; otherwise the edge is set again anyway so that a
    // changed corner snap takes effect.
    if (m_active && autoHide != m_autoHide) {
        m_autoHide = autoHide;
        if (IsRealEdge(m_edge)) SetEdge(m_edge);
    } else if (m_active && IsRealEdge(m_edge)) {
        SetEdge(m_edge);  // snapping may have changed
    }
}

// Built fresh on every call from the hook or from the live screens, so added or changed screens
// are picked up without any notice.
DockGeometry ScreenEdgeDock::Geometry() const {
    return DockGeometry(screens ? screens() : DefaultScreens());
}

// Docked, the window has no frame, whatever the window system has yet to report about the
// frame it had; floating, its frame is part of it.
namespace {
bool Frameless(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::FramelessWindowHint);
}
}  // namespace

// Without a frame, geometry() is the whole window; with one, frameGeometry() includes the
// decorations, so the rect always covers what is seen.
DockRect ScreenEdgeDock::WindowRect() const {
    return FromQRect(Frameless(m_window) ? m_window.geometry() : m_window.frameGeometry());
}

// Restarts m_ownMove so that MoveSeen ignores the Move events this causes for kMoveSettleMs. A
// framed rect includes its frame, so only its top-left is applied, through move, which positions
// the frame.
void ScreenEdgeDock::Place(const DockRect& rect) {
    m_ownMove.restart();
    if (Frameless(m_window)) {
        m_window.setGeometry(ToQRect(rect));
    } else {
        m_window.move(rect.left, rect.top);
    }
}

void ScreenEdgeDock::KeepFloatingRect() {
    // The window's place at an edge, or out of view, is no place to start the next time in.
    if (!m_active || !IsRealEdge(m_edge) || m_floatingClient.isEmpty()) return;
    // m_floatingClient is the rect without the frame, the form in which the window's place is
    // stored; it gets exclusive right and bottom as in FromQRect.
    const QRect& r = m_floatingClient;
    const CAppOption::WindowRect floating{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    // If storing the rect reports a WindowRect change, the handler re-enters here and stops at
    // this equality check.
    if (m_settings.Options().m_windowRect == floating) return;
    m_settings.Change([&floating](CAppOption& o) { o.m_windowRect = floating; });
}

// Only records the place under the dock and marks it floating; it never moves the window.
void ScreenEdgeDock::DockOn() {
    if (m_active) return;
    m_active = true;
    // Restored first so that the recorded floating rect is the normal one and not a minimised one.
    if (m_window.isMinimized()) m_window.showNormal();
    m_check.start();
    // Both forms are kept: m_floating to place the window back, m_floatingClient to store it.
    m_floating = WindowRect();
    m_floatingClient = m_window.geometry();
    m_edge = DockGeometry::kFloating;
    m_shown = true;
}

void ScreenEdgeDock::DockOff() {
    if (!m_active) return;
    m_check.stop();
    m_slideTimer.stop();
    m_moveEnd.stop();
    // Read before SetEdge replaces m_edge with kNone.
    const bool wasDocked = IsRealEdge(m_edge);
    // Restores the framed look and drops any reserved strip while the dock is still marked active.
    SetEdge(DockGeometry::kNone);
    m_active = false;
    // The window comes back where it floated, never left out of view at an edge.
    if (wasDocked && !m_floating.IsEmpty()) Place(m_floating);
}

// Returns early when the flags already match, because setWindowFlags hides the window.
void ScreenEdgeDock::SetDockedLook(bool docked) {
    const Qt::WindowFlags wanted =
        docked ? (m_normalFlags | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
               : m_normalFlags;
    if (m_window.windowFlags() == wanted) return;
    // Visibility and geometry are captured first, because changing the flags hides the window and
    // can lose its place.
    const bool visible = m_window.isVisible();
    const QRect geometry = m_window.geometry();
    // Docked, the window managers let it place itself, partly off the screen too.
    X11Strut::SetDockType(&m_window, docked);
    m_window.setWindowFlags(wanted);
    // Set again after the change of flags, which can make a new native window that lacks the dock
    // type.
    X11Strut::SetDockType(&m_window, docked);
    m_window.setGeometry(geometry);
    if (visible) m_window.show();
}

// Reserves the strip only while active, docked at an edge, without slide-away and with a non-empty
// docked rect; otherwise it clears the strip, calling the window system only if one was wanted
// before.
void ScreenEdgeDock::UpdateStrut(const DockRect& docked) {
    const bool reserve = m_active && IsRealEdge(m_edge) && !m_autoHide && !docked.IsEmpty();
    if (!reserve) {
        if (m_strutWanted) X11Strut::Clear(&m_window);
        m_strutWanted = false;
        return;
    }
    const DockStrut strut = Geometry().StrutFor(docked, m_edge);
    // The twelve values are kept in m_strut so they can be applied again when the native window
    // changes.
    for (std::size_t i = 0; i < m_strut.size(); ++i) m_strut[i] = strut.values[i];
    m_strutWanted = true;
    ApplyStrut();
}

void ScreenEdgeDock::ApplyStrut() {
    X11Strut::Set(&m_window, m_strut);
    // The native window id is remembered so that Check can tell when the strip must be set again.
    m_strutWindow = X11Strut::CurrentId(&m_window);
}

void ScreenEdgeDock::SetEdge(int edge) {
    m_edge = edge;
    const bool snap = m_settings.Options().m_snapToCorner;
    // Floating and none share the undocked path; only floating moves the window back to its
    // floating rect, so kNone from DockOff leaves the placing to DockOff.
    if (edge == DockGeometry::kFloating || edge == DockGeometry::kNone) {
        UpdateStrut({});
        SetDockedLook(false);
        if (edge == DockGeometry::kFloating && !m_floating.IsEmpty()) Place(m_floating);
        m_shown = true;
        return;
    }
    SetDockedLook(true);
    const DockGeometry geometry = Geometry();
    const DockRect window = WindowRect();
    // An edge proposed by a drag in progress takes precedence over the edge given.
    const int target = IsRealEdge(m_moveEdge) ? m_moveEdge : edge;
    const DockRect docked = geometry.DockedRect(window, target, snap);
    UpdateStrut(docked);
    // With slide-away the window first slides fully into view and Check slides it away later;
    // without it, the window goes to the docked rect, the same one its strip was reserved for.
    if (m_autoHide) {
        m_shown = true;
        SlideTo(geometry.ShownRect(window, target, snap));
    } else {
        m_shown = true;
        SlideTo(docked);
    }
    // Raised so that it shows above the other windows at its edge.
    m_window.raise();
}

void ScreenEdgeDock::Slide(bool shown) {
    // Hiding is refused when slide-away is off; showing works whenever the window is docked at an
    // edge.
    if (!m_active || !IsRealEdge(m_edge) || (!shown && !m_autoHide)) return;
    const DockGeometry geometry = Geometry();
    const bool snap = m_settings.Options().m_snapToCorner;
    const DockRect window = WindowRect();
    const DockRect target = shown ? geometry.ShownRect(window, m_edge, snap)
                                  : geometry.HiddenRect(window, m_edge, snap, kBorder, kBorder);
    // The intent is recorded even when no slide turns out to be needed.
    m_shown = shown;
    // A slide already heading for the same target keeps running, so repeated Enter events do not
    // restart the animation.
    if (m_slideTimer.isActive() && target == m_slideTarget) return;
    if (target == window) return;
    SlideTo(target);
    // Any slide that actually starts ends a pending redock.
    m_pending = false;
}

void ScreenEdgeDock::SlideTo(const DockRect& target) {
    m_slideFrom = WindowRect();
    m_slideTarget = target;
    // Already at the target: no timer is started, so the slide timer does not show as active.
    if (m_slideFrom == target) return;
    m_slideClock.start();
    m_slideTimer.start();
    // The first frame is placed at once instead of after the first tick.
    SlideStep();
}

void ScreenEdgeDock::SlideStep() {
    const qint64 elapsed = m_slideClock.elapsed();
    // The position follows elapsed time, and the timer stops once elapsed reaches kSlideMs;
    // DockGeometry::SlideStep computes the final frame.
    Place(DockGeometry::SlideStep(m_slideFrom, m_slideTarget, elapsed));
    if (elapsed >= DockGeometry::kSlideMs) m_slideTimer.stop();
}

bool ScreenEdgeDock::HidingAllowed() const {
    if (!m_active) return false;
    // A dialog of ours, open or modal, is never left behind a hidden window.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    const QWidget* active = QApplication::activeWindow();
    // Walks up from the active window: if the window itself or any window below it is active, it
    // stays in view.
    for (const QWidget* w = active; w; w = w->parentWidget()) {
        if (w == &m_window) return false;
    }
    return true;
}

void ScreenEdgeDock::Check() {
    // Nothing happens while a move is still settling.
    if (!m_active || m_moveEnd.isActive()) return;
    // The window system may have given the window a new native window since.
    if (m_strutWanted && X11Strut::CurrentId(&m_window) != m_strutWindow) ApplyStrut();
    // Redocking waits until hiding is allowed, so an open dialog or focus in the window delays it;
    // a stored edge that is not a real edge leaves the window floating, with the pending flag
    // cleared.
    if (m_pending && HidingAllowed() && m_edge == DockGeometry::kFloating) {
        // Docking was just switched on: the window goes to the edge it was last docked at.
        const int edge = m_settings.Options().m_dockingEdge;
        m_pending = false;
        if (IsRealEdge(edge)) {
            SetEdge(edge);
            return;
        }
    }
    // Sliding away needs a window that is docked, shown and set to slide away, with nothing of
    // ours holding it.
    if (!IsRealEdge(m_edge) || !m_autoHide || !m_shown || !HidingAllowed()) return;
    const QPoint at = cursor ? cursor() : QCursor::pos();
    // The drag distance is the margin around the window that the cursor must pass before it counts
    // as gone.
    if (DockGeometry::CursorLeft(WindowRect(), at.x(), at.y(), QApplication::startDragDistance(),
                                 QApplication::startDragDistance())) {
        SlideAway();
    }
}

// Runs for each Move of the window; restarting m_moveEnd makes MoveEnded fire kMoveSettleMs after
// the last move.
void ScreenEdgeDock::MoveSeen() {
    // Moves we make ourselves arrive late from the window manager: not a drag.
    if (m_slideTimer.isActive() || (m_ownMove.isValid() && m_ownMove.elapsed() < kMoveSettleMs))
        return;
    // Only moves of a floating window, moves during our own drag, or moves that continue one
    // already being tracked are taken.
    if (!m_active || !(m_dragging || m_moveEnd.isActive() || m_edge == DockGeometry::kFloating))
        return;
    if (m_moveEdge == DockGeometry::kNone) m_moveEdge = m_edge;
    const QPoint at = cursor ? cursor() : QCursor::pos();
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    // The proposal follows the cursor and not the window; the Ctrl state and the kScrollBarSize
    // margins are passed to EdgeFromPoint.
    m_moveEdge = Geometry().EdgeFromPoint(at.x(), at.y(), ctrl, {}, kScrollBarSize, kScrollBarSize);
    m_moveEnd.start();
}

void ScreenEdgeDock::MoveEnded() {
    // The drag state is reset before SetEdge, so that SetEdge docks at the proposal and not at a
    // stale m_moveEdge.
    const int proposal = m_moveEdge;
    m_moveEdge = DockGeometry::kNone;
    m_dragging = false;
    if (!m_active) return;
    const DockRect window = WindowRect();
    // Dropped at the same real edge: the drag only resized the window, so its width (left or
    // right) or height (top or bottom) is recorded for that edge.
    if (proposal == m_edge && IsRealEdge(proposal)) {
        m_dockedSize[static_cast<std::size_t>(proposal)] =
            (proposal == DockGeometry::kLeft || proposal == DockGeometry::kRight) ? window.Width()
                                                                                  : window.Height();
    }
    // Dropped floating: the new place becomes the floating rect in both forms.
    if (proposal == DockGeometry::kFloating) {
        m_floating = window;
        m_floatingClient = m_window.geometry();
    }
    // A floating window that stays floating is left where the user put it.
    if (proposal == m_edge && proposal == DockGeometry::kFloating) return;
    m_pending = false;
    SetEdge(proposal);
    // The edge chosen by dragging is where the window comes back to next time.
    if (IsRealEdge(proposal))
        m_settings.Change([proposal](CAppOption& o) { o.m_dockingEdge = proposal; });
}

bool ScreenEdgeDock::eventFilter(QObject* watched, QEvent* event) {
    // A Show of some other object while docked: a top-level widget whose parent chain reaches the
    // window is one of its dialogs.
    if (event->type() == QEvent::Show && watched != &m_window && m_active && IsRealEdge(m_edge)) {
        auto* widget = qobject_cast<QWidget*>(watched);
        bool ours = false;
        for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
            ours = ours || up == &m_window;
        if (widget && widget->isWindow() && ours) {
            // A dock stays above ordinary windows, its own dialogs included, unless told.
            QPointer<QWidget> dialog(widget);
            // Deferred by one turn of the event loop, after the window system has shown the
            // dialog; the QPointer covers a dialog deleted in the meantime.
            QTimer::singleShot(0, this, [dialog] {
                if (!dialog || !dialog->isVisible()) return;
                X11Strut::KeepAbove(dialog);
                dialog->raise();
            });
        }
    }
    if (watched == &m_window && m_active) {
        switch (event->type()) {
            case QEvent::Move: MoveSeen(); break;
            case QEvent::WinIdChange:
            case QEvent::Show:
                // A new native window (the docked look makes one) has no strip reserved yet.
                if (m_strutWanted) ApplyStrut();
                break;
            // The cursor touching the strip slides the window back in.
            case QEvent::Enter: SlideIn(); break;
            case QEvent::MouseButtonPress: {
                // Docked, the window has no title bar, and window managers do not move docks:
                // a press on its free space drags it, moved by us.
                auto* mouse = static_cast<QMouseEvent*>(event);
                // Only a left press on a docked window starts our own drag; a floating window is
                // moved by the window manager and reaches MoveSeen.
                if (IsRealEdge(m_edge) && mouse->button() == Qt::LeftButton) {
                    m_dragging = true;
                    m_slideTimer.stop();
                    // Offset from the window's top-left to the cursor, kept so that the window
                    // moves with the point that was grabbed.
                    m_dragOffset = mouse->globalPosition().toPoint() - m_window.pos();
                    m_moveEdge = m_edge;
                    // The grab keeps mouse moves and the release coming even when the cursor
                    // leaves the window.
                    m_window.grabMouse(Qt::SizeAllCursor);
                    return true;
                }
                break;
            }
            case QEvent::MouseMove:
                if (m_dragging) {
                    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                    const QPoint to = at - m_dragOffset;
                    // Place marks this as our own move, so MoveSeen ignores the Move events it
                    // causes; the proposal is updated here instead.
                    Place(WindowRect().Moved(to.x(), to.y()));
                    const bool ctrl =
                        QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
                    m_moveEdge = Geometry().EdgeFromPoint(at.x(), at.y(), ctrl, {}, kScrollBarSize,
                                                          kScrollBarSize);
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                if (m_dragging) {
                    m_window.releaseMouse();
                    // Committed at once instead of after the settle time.
                    MoveEnded();
                    return true;
                }
                break;
            case QEvent::WindowDeactivate:
                // Losing activation slides the window away at once instead of waiting for the
                // cursor check.
                if (m_autoHide && IsRealEdge(m_edge) && HidingAllowed()) SlideAway();
                break;
            default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tessely
