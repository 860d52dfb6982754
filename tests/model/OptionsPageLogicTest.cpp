/*
 * Tests OptionsPageLogic, which copies a CAppOption into editable fields, reports which controls
 * to enable, accepts or refuses hot keys, checks values against bounds, and writes the edits back
 * with ApplyTo. Each test builds the logic from a record, changes fields as the pages would, and
 * then inspects Enabled, Check, or the record after ApplyTo. ApplyTo must write back only what the
 * pages edit and leave every other field of the record as it was.
 */
#include <gtest/gtest.h>

#include "model/CAppOption.h"
#include "model/OptionsPageLogic.h"

using namespace tessely;

TEST(OptionsPageLogic, EnablingFollowsTheBoxesAndUntickingDockClearsSnap) {
    CAppOption options;
    options.m_dockAtScreenEdge = true;
    options.m_snapToCorner = true;
    options.m_autosave = false;
    OptionsPageLogic logic(options);
    // The interval control follows the autosave flag, which is off here.
    EXPECT_FALSE(logic.Enabled().interval);
    EXPECT_TRUE(logic.Enabled().hotKey);
    EXPECT_TRUE(logic.Enabled().snap);
    EXPECT_FALSE(logic.Enabled().proxy);
    // Unticking dock clears the snap value itself, not only its enabled state.
    logic.SetDock(false);
    EXPECT_FALSE(logic.m_snap);
    EXPECT_FALSE(logic.Enabled().snap);
    logic.SetDock(true);
    EXPECT_FALSE(logic.m_snap) << "ticking dock again does not bring snapping back";
}

TEST(OptionsPageLogic, HotKeyField) {
    struct Case {
        const char* what;
        bool ctrl, shift, alt;
        int key;
        bool taken;
        const char* shown;
    };
    const Case cases[] = {
        {"Ctrl+Shift+Q", true, true, false, 'Q', true, "Ctrl+Shift+Q"},
        {"Alt and a digit", false, false, true, '7', true, "Alt+7"},
        {"a bare function key", false, false, false, 112 + 8, true, "F9"},
        {"a bare letter is refused", false, false, false, 'A', false, "Ctrl+Shift+F11"},
        {"Shift and a letter is refused", false, true, false, 'A', false, "Ctrl+Shift+F11"},
        {"a key outside letters, digits and F1-F12", true, false, false, 0x2E, false,
         "Ctrl+Shift+F11"},
        {"F13 is not a hot key", true, false, false, 124, false, "Ctrl+Shift+F11"},
    };
    for (const Case& c : cases) {
        // Each case starts from defaults, whose hot key shows as Ctrl+Shift+F11. A refused key
        // leaves that text and keeps m_hotKeyChanged false.
        OptionsPageLogic logic{CAppOption{}};
        EXPECT_EQ(logic.OfferHotKey(c.ctrl, c.shift, c.alt, c.key), c.taken) << c.what;
        EXPECT_EQ(logic.m_hotKey.HotKeyText(), c.shown) << c.what;
        EXPECT_EQ(logic.m_hotKeyChanged, c.taken) << c.what;
    }
}

TEST(OptionsPageLogic, CheckRefusesValuesOutOfBounds) {
    struct Case {
        const char* what;
        // The edits are captureless lambdas, which convert to this plain function pointer.
        void (*edit)(OptionsPageLogic&);
        OptionsPageLogic::Problem problem;
    };
    using P = OptionsPageLogic::Problem;
    // The bounds shown: interval 0 to 600, where 0 means off; imports 1 to 20; attempts from 1 up
    // to at least 100000. The hot key is checked only while it is ticked.
    const Case cases[] = {
        {"defaults", [](OptionsPageLogic&) {}, P::None},
        {"interval 0 is off, not an error", [](OptionsPageLogic& l) { l.m_intervalMinutes = 0; },
         P::None},
        {"interval 600", [](OptionsPageLogic& l) { l.m_intervalMinutes = 600; }, P::None},
        {"interval 601", [](OptionsPageLogic& l) { l.m_intervalMinutes = 601; },
         P::IntervalOutOfRange},
        {"interval -1", [](OptionsPageLogic& l) { l.m_intervalMinutes = -1; },
         P::IntervalOutOfRange},
        {"imports 0", [](OptionsPageLogic& l) { l.m_maxImports = 0; }, P::ImportsOutOfRange},
        {"imports 20", [](OptionsPageLogic& l) { l.m_maxImports = 20; }, P::None},
        {"imports 21", [](OptionsPageLogic& l) { l.m_maxImports = 21; }, P::ImportsOutOfRange},
        {"attempts 0", [](OptionsPageLogic& l) { l.m_attempts = 0; }, P::AttemptsOutOfRange},
        {"attempts 100000", [](OptionsPageLogic& l) { l.m_attempts = 100000; }, P::None},
        {"stored key outside the range, hot key ticked",
         [](OptionsPageLogic& l) { l.m_hotKey.m_keyCode = 200; }, P::HotKeyNotUsable},
        {"stored bare letter, hot key ticked",
         [](OptionsPageLogic& l) {
             l.m_hotKey = HotKey{};
             l.m_hotKey.m_ctrl = l.m_hotKey.m_shift = false;
             l.m_hotKey.m_keyCode = 'A';
         },
         P::HotKeyNotUsable},
        {"stored key outside the range, hot key unticked",
         [](OptionsPageLogic& l) {
             l.m_hotKey.m_keyCode = 200;
             l.m_hotKeyEnabled = false;
         },
         P::None},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh default logic, so edits from earlier cases do not stack.
        OptionsPageLogic logic{CAppOption{}};
        c.edit(logic);
        EXPECT_EQ(logic.Check(), c.problem) << c.what;
    }
}

TEST(OptionsPageLogic, ApplyWritesBackWhatThePagesEditAndKeepsTheRest) {
    CAppOption before;
    before.m_connection.m_accessValue = 3;
    before.m_connection.m_accessName = "name";
    before.m_connection.m_accessText = "text";
    before.m_windowRect = {1, 2, 3, 4};
    before.m_dockingEdge = 2;
    OptionsPageLogic logic(before);
    logic.m_proxyPassword = "secret";
    logic.m_intervalMinutes = 0;
    logic.m_maxImports = 12;
    logic.m_openForViewing = false;
    ASSERT_EQ(logic.Check(), OptionsPageLogic::Problem::None);
    // after starts as a copy of before, so the fields the pages do not edit can be compared after
    // ApplyTo.
    CAppOption after = before;
    logic.ApplyTo(after);
    EXPECT_EQ(after.m_connection.m_proxyPassword, "secret");
    EXPECT_EQ(after.m_connection.m_accessValue, 3);
    EXPECT_EQ(after.m_connection.m_accessName, "name");
    EXPECT_EQ(after.m_connection.m_accessText, "text");
    EXPECT_EQ(after.m_autosaveInterval, 0);
    EXPECT_EQ(after.m_maxSimultaneousImports, 12);
    EXPECT_EQ(after.m_openNotesForViewing, 0);
    EXPECT_EQ(after.m_windowRect, before.m_windowRect);
    EXPECT_EQ(after.m_dockingEdge, 2);

    // Nothing edited: the record is unchanged, so no listener hears of a change.
    CAppOption same = before;
    // A logic built from before and applied unchanged must leave an equal record, which relies on
    // CAppOption comparing with ==.
    OptionsPageLogic(before).ApplyTo(same);
    EXPECT_EQ(same, before);
}

TEST(OptionsPageLogic, IntervalShownInMinutesAndUntickedHotKeyKeepsItsKey) {
    CAppOption options;
    // 5 minutes 59 seconds in milliseconds shows as 5, so the conversion drops the part minute
    // instead of rounding it.
    options.m_autosaveInterval = 5 * 60 * 1000 + 59 * 1000;
    OptionsPageLogic logic(options);
    EXPECT_EQ(logic.m_intervalMinutes, 5);
    logic.m_hotKeyEnabled = false;
    CAppOption after = options;
    // With the hot key unticked, ApplyTo clears m_enabled but keeps the stored key code.
    logic.ApplyTo(after);
    EXPECT_FALSE(after.m_hotKey.m_enabled);
    EXPECT_EQ(after.m_hotKey.m_keyCode, options.m_hotKey.m_keyCode);
}
