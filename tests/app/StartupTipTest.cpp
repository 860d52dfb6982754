// The tip of the day at start-up: shown when no notebook is named and the user has not
// switched it off.

#include <QCheckBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CMainFrame.h"
#include "app/CTesselyApp.h"
#include "app/CTipDlg.h"
#include "views/AppSettings.h"

using namespace tessely;

class StartupTipTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("TESSELY_HOME", m_home->path().toUtf8());
    }
    void cleanup() { m_home.reset(); }

    void shownAtStartUnlessSwitchedOff() {
        {
            CTesselyApp app;
            // A function that does nothing replaces the first-notebook choice, so start-up with no
            // notebook named goes on without it.
            app.chooseFirstNotebook = [](CMainFrame&) {};
            QVERIFY(app.Startup({"tessely"}, m_home->path()));
            auto* tip = app.MainFrame()->findChild<CTipDlg*>();
            QVERIFY(tip);
            QVERIFY(tip->isVisible());
            QVERIFY(!tip->TipText().isEmpty());
            // Unticked and accepted, the choice is stored under TESSELY_HOME, where the second
            // application looks.
            tip->StartupBox()->setChecked(false);
            tip->accept();
            app.Shutdown();
        }
        CTesselyApp again;
        again.chooseFirstNotebook = [](CMainFrame&) {};
        QVERIFY(again.Startup({"tessely"}, m_home->path()));
        // Same home folder, so the stored choice applies and no tip dialog is created at all.
        QVERIFY(!again.MainFrame()->findChild<CTipDlg*>());
        again.Shutdown();
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(StartupTipTest)
#include "StartupTipTest.moc"
