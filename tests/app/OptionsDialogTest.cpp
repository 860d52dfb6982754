// The options dialog as a user meets it: the hot-key field, the enabling rules, and OK putting
// the new values in force in the open windows at once.

#include <sys/stat.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CMainFrame.h"
#include "app/COptionsDialog.h"
#include "app/CPgeOptDwn.h"
#include "app/CPgeOptGenral.h"
#include "app/CTesselyApp.h"
#include "app/HotKeyEdit.h"
#include "content/ImportQueue.h"
#include "model/CAppOption.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "support/Fakes.h"
#include "views/AppSettings.h"
#include "views/CChildFrame.h"

using namespace tessely;

// Each test starts from an empty temporary home: init builds a new folder and new AppSettings, so
// values one test stores are never seen by another.
class OptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        // The environment variable is pointed at the temporary folder before the settings object
        // is built from that same path.
        qputenv("TESSELY_HOME", m_home->path().toUtf8());
        m_settings = std::make_unique<AppSettings>(m_home->path().toStdString());
    }
    void cleanup() {
        // The settings are dropped before the folder they live in is removed.
        m_settings.reset();
        m_home.reset();
    }

    void hotKeyFieldRecordsCombinationsWithCtrlOrAlt() {
        COptionsDialog dialog(*m_settings, &m_messages);
        HotKeyEdit* field = dialog.GeneralPage()->HotKeyField();
        QPushButton* apply = dialog.Buttons()->button(QDialogButtonBox::Apply);
        // An untouched dialog shows the stored key and has nothing to apply, so Apply starts
        // disabled and is enabled only by the first change.
        QCOMPARE(field->text(), QStringLiteral("Ctrl+Shift+F11"));
        QVERIFY(!apply->isEnabled());
        QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(field->text(), QStringLiteral("Ctrl+Shift+Q"));
        QVERIFY(apply->isEnabled());
        // A bare letter and a sign are refused: the field keeps what it showed.
        QTest::keyClick(field, Qt::Key_A);
        // Ctrl alone does not make a key acceptable; the period is refused even with it.
        QTest::keyClick(field, Qt::Key_Period, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("Ctrl+Shift+Q"));
        dialog.accept();
        // accept() stores exactly what the field shows, and a valid key raises no message.
        QCOMPARE(m_settings->Options().m_hotKey.HotKeyText(), std::string("Ctrl+Shift+Q"));
        QVERIFY(m_messages.shown.empty());
    }

    void untickingDockUnticksSnap() {
        // Both boxes are ticked in the settings before the dialog is built, so the dialog reads
        // them at construction.
        m_settings->Change([](CAppOption& o) {
            o.m_dockAtScreenEdge = true;
            o.m_snapToCorner = true;
        });
        COptionsDialog dialog(*m_settings, &m_messages);
        CPgeOptGenral* page = dialog.GeneralPage();
        QVERIFY(page->SnapBox()->isEnabled());
        page->DockBox()->click();
        QVERIFY(!page->SnapBox()->isChecked());
        QVERIFY(!page->SnapBox()->isEnabled());
        QVERIFY(!page->SlideAwayBox()->isEnabled());
        // Clicking autosave from its fresh state must leave the interval field disabled, so with
        // fresh settings this click switches autosave off.
        page->AutosaveBox()->click();
        QVERIFY(!page->IntervalField()->isEnabled());
        dialog.accept();
        QVERIFY(!m_settings->Options().m_dockAtScreenEdge);
        QVERIFY(!m_settings->Options().m_snapToCorner);
    }

    void storedUnusableHotKeyKeepsTheDialogOpen() {
        // A key code the field would never record is written straight into the settings.
        m_settings->Change([](CAppOption& o) { o.m_hotKey.m_keyCode = 200; });
        COptionsDialog dialog(*m_settings, &m_messages);
        dialog.show();
        // Apply fails, records exactly one message, 33030, and turns the pages to the general page
        // holding the field.
        QVERIFY(!dialog.Apply());
        QCOMPARE(m_messages.shown, std::vector<int>{33030});
        QCOMPARE(dialog.Pages()->currentWidget(), static_cast<QWidget*>(dialog.GeneralPage()));
        // Unticking the hot key lets the rest through; the key stays as it was.
        dialog.GeneralPage()->HotKeyBox()->click();
        QVERIFY(dialog.Apply());
        // Only m_enabled is cleared; the unusable key code is kept unchanged.
        QCOMPARE(m_settings->Options().m_hotKey.m_keyCode, 200);
        QVERIFY(!m_settings->Options().m_hotKey.m_enabled);
    }

    void okPutsNewValuesInForceInOpenWindowsAndWritesTheFile() {
        const QString path = m_home->filePath("book.tsl");
        {
            CTesselyDoc doc;
            doc.Root()->NewChild("Pages");
            QVERIFY(doc.OnSaveDocument(path.toStdString()));
        }
        CTesselyApp app;
        QVERIFY(app.Startup({"tessely", path}, m_home->path()));
        CMainFrame* frame = app.MainFrame();
        CChildFrame* window = frame->ActiveWindow();
        QVERIFY(window);
        QVERIFY(frame->AutosaveRunning());
        // The starting state the dialog must change: autosave running and an import limit of 5.
        QCOMPARE(window->Queue()->MaxImports(), 5);

        // The frame is the dialog's parent here, and accept must reach its open window.
        auto dialog = std::make_unique<COptionsDialog>(app.Settings(), &m_messages, frame);
        dialog->GeneralPage()->IntervalField()->setValue(0);
        // The field holds the bounds: typing more than 20 imports gives 20.
        dialog->DownloadPage()->ImportsField()->setValue(50);
        QCOMPARE(dialog->DownloadPage()->ImportsField()->value(), 20);
        dialog->DownloadPage()->ImportsField()->setValue(2);
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The dialog is destroyed before the checks, so the values must stay in force without it.
        dialog.reset();

        QCOMPARE(window->Queue()->MaxImports(), 2);
        QVERIFY2(!frame->AutosaveRunning(), "an interval of 0 is off");
        QCOMPARE(app.Settings().Options().m_autosaveInterval, 0);
        // The file holds the new values at once, readable by its owner only.
        const std::string file = CAppOption::FilePath(m_home->path().toStdString());
        struct stat info {};
        QCOMPARE(::stat(file.c_str(), &info), 0);
        // Only the permission bits are compared; 0600 is read and write for the owner alone.
        QCOMPARE(info.st_mode & 0777, 0600u);
        CAppOption read;
        // A separate CAppOption loaded from the folder proves the values reached the file, not
        // only memory.
        QVERIFY(read.Load(m_home->path().toStdString()));
        QCOMPARE(read.m_maxSimultaneousImports, 2);
        QCOMPARE(read.m_autosaveInterval, 0);

        // Turning autosave back on with an interval starts the timer again.
        dialog = std::make_unique<COptionsDialog>(app.Settings(), &m_messages, frame);
        dialog->GeneralPage()->IntervalField()->setValue(3);
        dialog->accept();
        dialog.reset();
        QVERIFY(frame->AutosaveRunning());
        // Shut down before cleanup removes the folder the application uses.
        app.Shutdown();
    }

    void cancelLeavesTheOptionsAsTheyWere() {
        // A copy is taken so the whole option set can be compared with == after reject.
        const CAppOption before = m_settings->Options();
        COptionsDialog dialog(*m_settings, &m_messages);
        dialog.DownloadPage()->ImportsField()->setValue(9);
        dialog.DownloadPage()->ProxyBox()->click();
        // The proxy box enables the password field, so the dialog did react before being rejected.
        QVERIFY(dialog.DownloadPage()->PasswordField()->isEnabled());
        dialog.reject();
        QVERIFY(m_settings->Options() == before);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<AppSettings> m_settings;
    test::RecordingMessages m_messages;
};

QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
