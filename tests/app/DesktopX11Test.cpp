// The parts of the main window that need a real X server: the global hot key and full
// screen. CTest runs this under Xvfb; without an X display every test is skipped.

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CMainFrame.h"
#include "app/CTesselyApp.h"
#include "model/CTesselyDoc.h"
#include "platform/qt/GlobalHotKey.h"
#include "views/CChildFrame.h"
#include "views/CNoteCataView.h"
#include "views/CommandIds.h"
#include "views/UiText.h"

// After Qt: Xlib's macros would break Qt's headers.
#include <X11/keysym.h>
#include <xcb/xcb.h>

using namespace tessely;

namespace {

// Closes every message box that opens with the answer given, keeping its text.
class MessageWatch : public QObject {
public:
    // Every 20 ms the timer scans the top-level widgets and closes each visible message box with
    // the given answer, recording its text first; the watch acts for as long as it exists.
    explicit MessageWatch(QMessageBox::StandardButton answer = QMessageBox::Ok) {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this, answer] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                texts << box->text();
                box->done(answer);
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Another program on the same display holding the default hot key, Ctrl+Shift+F11.
class OtherClient {
public:
    // A connection of its own to the default display, so the grab belongs to a client other than
    // the application.
    OtherClient() {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    // The keycode of F11 is asked of the xdotool-free way: the keyboard map.
    bool Grab(xcb_keycode_t code) {
        // Grabbing the key with Ctrl+Shift on the root window takes the combination before the
        // application can; the checked request reports a failed grab as an error.
        auto cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                                 code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return !error;
    }
    xcb_keycode_t KeycodeOf(xcb_keysym_t sym) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        // The mapping lists keysyms_per_keycode entries for each keycode from min to max, so entry
        // i belongs to keycode first + i / per; with per = 4, entry 10 is keycode first + 2.
        auto* reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count),
            nullptr);
        // 0 means not found, both when the reply fails and when no keycode carries the keysym.
        if (!reply) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int per = reply->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count * per && !found; ++i) {
            if (syms[i] == sym) found = static_cast<xcb_keycode_t>(first + i / per);
        }
        std::free(reply);
        return found;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// Qt's platform plugin for X is named xcb; on any other platform init skips every test.
bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void PressHotKey() {
    // xdotool sends the combination through the X server; its exit code is not checked, so a
    // missing tool shows only as a timed-out wait.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("ctrl+shift+F11")});
}

}  // namespace

class DesktopX11Test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (!OnX11()) QSKIP("needs an X display (run under xvfb-run)");
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("TESSELY_HOME", m_home->path().toUtf8());
    }
    void cleanup() { m_home.reset(); }

    void aKeyHeldByAnotherProgramIsReported() {
        OtherClient other;
        // The other client holds F11 with Ctrl+Shift before start-up, so the application's own
        // grab fails.
        QVERIFY(other.Grab(other.KeycodeOf(XK_F11)));
        MessageWatch watch;
        CTesselyApp app;
        app.chooseFirstNotebook = [](CMainFrame&) {};
        QVERIFY(app.Startup({"tessely"}, m_home->path()));
        // Exactly one message box reports the failure, and the grab stays unregistered.
        QTRY_COMPARE(watch.texts.size(), 1);
        QCOMPARE(watch.texts[0], UiText(33031));
        QVERIFY(!app.MainFrame()->HotKeyGrab()->IsRegistered());
        app.Shutdown();
    }

    void theKeyBringsTheWindowBackAndOutlivesACancelledExit() {
        CTesselyApp app;
        // The hook opens a new notebook so there is a window to put unsaved changes in.
        app.chooseFirstNotebook = [](CMainFrame& frame) { frame.NewNotebook(); };
        QVERIFY(app.Startup({"tessely"}, m_home->path()));
        CMainFrame* frame = app.MainFrame();
        QVERIFY(frame->HotKeyGrab()->IsRegistered());
        frame->hide();
        PressHotKey();
        // The hot key shows the hidden main window again.
        QTRY_VERIFY(frame->isVisible());

        // A notebook with changes asks before the exit; cancelling keeps everything.
        CChildFrame* window = frame->ActiveWindow();
        window->Tree().InsertCategoryItem(window->Document().Root()->NewChild("Unsaved"));
        {
            // The cancelling watch lives only in this block, so it answers no later message box.
            MessageWatch cancel(QMessageBox::Cancel);
            // close() returns false once the save question is cancelled; the grab must survive the
            // cancelled exit.
            QVERIFY(!frame->close());
            QTRY_COMPARE(cancel.texts.size(), 1);
        }
        QVERIFY(frame->HotKeyGrab()->IsRegistered());
        frame->showMinimized();
        PressHotKey();
        // From minimized, the hot key brings back a visible, non-minimized window.
        QTRY_VERIFY(frame->isVisible() && !frame->isMinimized());
        // Clearing the flag lets Shutdown finish without a save question that no watch would
        // answer.
        window->Document().SetModifiedFlag(false);
        app.Shutdown();
    }

    void fullScreenCoversTheScreenAndGoesBack() {
        CTesselyApp app;
        app.chooseFirstNotebook = [](CMainFrame& frame) { frame.NewNotebook(); };
        QVERIFY(app.Startup({"tessely"}, m_home->path()));
        CMainFrame* frame = app.MainFrame();
        QTRY_VERIFY(frame->isVisible());
        // The size before full screen, compared again after going back.
        const QRect before = frame->geometry();
        QVERIFY(frame->RunCommand(cmd::kFullScreen));
        // Geometry changes asynchronously through the window manager, so both size checks poll.
        QTRY_COMPARE(frame->geometry().size(), frame->screen()->geometry().size());
        QVERIFY(frame->IsFullScreen());
        QVERIFY(frame->RunCommand(cmd::kFullScreen));
        QVERIFY(!frame->IsFullScreen());
        QTRY_COMPARE(frame->geometry().size(), before.size());
        app.Shutdown();
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(DesktopX11Test)
#include "DesktopX11Test.moc"
