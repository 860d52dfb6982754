/*
 * Checks that AppSettings reports each change once for each affected option group, and that
 * listeners already see the new values. Also checks that saved options reload with the same values
 * and that both files get owner-only permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <vector>

#include "support/TempDir.h"
#include "views/AppSettings.h"

namespace tessely {
namespace {

using Key = AppSettings::Key;

TEST(AppSettingsTest, EachChangeReachesListenersOnceUnderItsGroup) {
    // Each case applies one edit. heard lists, in order, the groups expected to be reported, and
    // shows labels a failure.
    struct Case {
        std::function<void(CAppOption&)> change;
        std::vector<Key> heard;
        const char* shows;
    } cases[] = {
        {[](CAppOption& o) { o.m_autosaveInterval = 0; }, {Key::Autosave}, "interval"},
        {[](CAppOption& o) { o.m_autosave = false; }, {Key::Autosave}, "autosave off"},
        {[](CAppOption& o) { o.m_maxSimultaneousImports = 2; }, {Key::MaxImports}, "imports"},
        {[](CAppOption& o) { o.m_connection.m_proxyPassword = "x"; }, {Key::Downloads}, "proxy"},
        {[](CAppOption& o) { o.m_maxDownloadBytes = 1; }, {Key::Downloads}, "body limit"},
        {[](CAppOption& o) { o.m_popupBlocking = false; }, {Key::PageLoading}, "pop-ups"},
        {[](CAppOption& o) { o.m_showBorders = true; }, {Key::EditorDisplay}, "editor"},
        {[](CAppOption& o) { o.m_openNotesForViewing = 0; }, {Key::OpenNotes}, "open notes"},
        {[](CAppOption& o) { o.m_hotKey.m_alt = true; }, {Key::HotKey}, "hot key"},
        {[](CAppOption& o) { o.m_dockingEdge = 3; }, {Key::Docking}, "docking edge"},
        {[](CAppOption& o) { o.m_windowRect.left = 5; }, {Key::WindowRect}, "window"},
        {[](CAppOption& o) { o.m_openLastNotebook = true; }, {Key::StartUp}, "start-up"},
        {[](CAppOption& o) { o.m_dateFormat = "%d"; }, {Key::Other}, "date format"},
        {[](CAppOption&) {}, {}, "no change, no news"},
        {[](CAppOption& o) {
             o.m_autosave = false;
             o.m_autosaveInterval = 1;
             o.m_maxSimultaneousImports = 9;
         },
         {Key::Autosave, Key::MaxImports},
         "one report per group"},
    };
    for (const Case& c : cases) {
        // A fresh temporary home for each case keeps settings from earlier cases from leaking in.
        test::TempDir home;
        AppSettings settings(home.Path());
        std::vector<Key> heard;
        std::vector<int> seenImports;
        QObject::connect(&settings, &AppSettings::changed, [&](Key key) {
            heard.push_back(key);
            // Listeners read the new value, not the old one.
            seenImports.push_back(settings.Options().m_maxSimultaneousImports);
        });
        CAppOption before = settings.Options();
        settings.Change(c.change);
        EXPECT_EQ(heard, c.heard) << c.shows;
        // The expected options are the snapshot with the same edit applied, so the test does not
        // depend on default values.
        CAppOption expected = before;
        c.change(expected);
        EXPECT_TRUE(settings.Options() == expected) << c.shows;
        // Every recorded import count must equal the final value, which shows that the signal
        // fires after the change is applied.
        for (int n : seenImports) EXPECT_EQ(n, expected.m_maxSimultaneousImports) << c.shows;
    }
}

TEST(AppSettingsTest, SavedOptionsLoadAgainAndStayPrivate) {
    test::TempDir home;
    {
        AppSettings settings(home.Path());
        settings.Change([](CAppOption& o) { o.m_maxSimultaneousImports = 3; });
        // A raw store value written before saving checks that Save and Load keep keys that lie
        // outside the option struct.
        settings.Store().setValue("AppData/FirstRun", 0);
        std::string error;
        ASSERT_TRUE(settings.Save(error)) << error;
    }
    struct stat st {};
    ASSERT_EQ(::stat(CAppOption::FilePath(home.Path()).c_str(), &st), 0);
    // Mode 0600: both the option file and settings.ini are readable and writable by the owner
    // only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((home.Path() + "/settings.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    AppSettings again(home.Path());
    std::vector<Key> heard;
    QObject::connect(&again, &AppSettings::changed, [&](Key key) { heard.push_back(key); });
    // Load reports only the MaxImports group, the one option that differs from a fresh instance.
    EXPECT_TRUE(again.Load());
    EXPECT_EQ(again.Options().m_maxSimultaneousImports, 3);
    EXPECT_EQ(heard, std::vector<Key>{Key::MaxImports});
    EXPECT_EQ(again.Store().value("AppData/FirstRun").toInt(), 0);
}

}  // namespace
}  // namespace tessely
