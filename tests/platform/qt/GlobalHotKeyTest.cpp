// What the hot key refuses before it asks the X server: keys that would take a plain letter
// from every program, and codes that name no key. (Grabbing itself is tried under Xvfb by
// the application's desktop tests.)

#include <QGuiApplication>
#include <QtTest>

#include "platform/qt/GlobalHotKey.h"

using namespace tessely;
using Result = GlobalHotKey::Result;

class GlobalHotKeyTest : public QObject {
    Q_OBJECT

private slots:
    void refusals_data() {
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        const int needs = static_cast<int>(Result::NeedsModifier);
        const int invalid = static_cast<int>(Result::InvalidKey);
        QTest::newRow("letter alone") << false << false << false << int('A') << needs;
        QTest::newRow("shift+letter") << false << false << true << int('Q') << needs;
        QTest::newRow("shift+digit") << false << false << true << int('7') << needs;
        QTest::newRow("no key") << true << false << false << 0 << invalid;
        QTest::newRow("past F12") << true << true << false << 124 << invalid;
    }
    void refusals() {
        QFETCH(bool, ctrl);
        QFETCH(bool, alt);
        QFETCH(bool, shift);
        QFETCH(int, key);
        QFETCH(int, expected);
        GlobalHotKey hotKey;
        QCOMPARE(static_cast<int>(hotKey.Register(ctrl, alt, shift, key)), expected);
        QVERIFY(!hotKey.IsRegistered());
    }

    void functionKeysAndModifiedKeysGoOnToTheDisplay() {
        // Offscreen there is no X server: the request gets as far as asking for one.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) QSKIP("runs offscreen");
        GlobalHotKey hotKey;
        QCOMPARE(hotKey.Register(false, false, false, 116), Result::Unsupported);  // F5
        QCOMPARE(hotKey.Register(true, false, true, 'K'), Result::Unsupported);
        QCOMPARE(hotKey.Register(false, true, false, 'K'), Result::Unsupported);
    }
};

QTEST_MAIN(GlobalHotKeyTest)
#include "GlobalHotKeyTest.moc"
