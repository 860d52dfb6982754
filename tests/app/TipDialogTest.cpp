// The tip of the day: where it goes on, what it stores, and files that give no tip.

#include <utime.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/CTipDlg.h"
#include "views/UiText.h"

using namespace tessely;

class TipDialogTest : public QObject {
    Q_OBJECT

    void WriteTips(const QByteArray& bytes) {
        // QFile closes when it goes out of scope, so the bytes are written by the time WriteTips
        // returns.
        QFile file(m_tips);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_tips = m_dir->filePath("tips.txt");
        // The store is a fresh INI file in the same temporary folder, so each test starts with no
        // remembered position.
        m_store =
            std::make_unique<QSettings>(m_dir->filePath("settings.ini"), QSettings::IniFormat);
    }
    void cleanup() {
        m_store.reset();
        m_dir.reset();
    }

    void goesOnWhereItStoppedAndStartsAgainWhenTheFileChanges() {
        WriteTips("; comment\nfirst\n second is indented\nsecond\nthird\n");
        {
            CTipDlg dialog(*m_store, m_tips);
            // The ';' line and the line starting with a space give no tip: Next goes from first
            // straight to the unindented second.
            QCOMPARE(dialog.TipText(), QStringLiteral("first"));
            dialog.NextButton()->click();
            QCOMPARE(dialog.TipText(), QStringLiteral("second"));
        }
        {
            CTipDlg dialog(*m_store, m_tips);
            // A new dialog goes on after the last tip shown, so it opens at third.
            QCOMPARE(dialog.TipText(), QStringLiteral("third"));
            dialog.NextButton()->click();
            QCOMPARE(dialog.TipText(), QStringLiteral("first"));  // after the last, the first
        }
        // Edited since: a new modification time starts at the first tip again.
        WriteTips("new first\nnew second\n");
        // Rewriting alone can leave the same modification time within one second; setting it 100
        // seconds ahead makes the change seen.
        struct utimbuf later {
            time(nullptr) + 100, time(nullptr) + 100
        };
        QCOMPARE(::utime(m_tips.toLocal8Bit().constData(), &later), 0);
        CTipDlg dialog(*m_store, m_tips);
        QCOMPARE(dialog.TipText(), QStringLiteral("new first"));
    }

    void startUpBoxIsStoredOnCloseButNotOnCancel() {
        WriteTips("tip\n");
        // With an empty store the tip is shown at start-up.
        QVERIFY(CTipDlg::ShowAtStartup(*m_store));
        {
            CTipDlg dialog(*m_store, m_tips);
            QVERIFY(dialog.StartupBox()->isChecked());
            dialog.StartupBox()->setChecked(false);
            // Rejecting drops the unticked box, so the stored choice stays true.
            dialog.reject();
        }
        QVERIFY(CTipDlg::ShowAtStartup(*m_store));
        {
            CTipDlg dialog(*m_store, m_tips);
            dialog.StartupBox()->setChecked(false);
            dialog.accept();
        }
        QVERIFY(!CTipDlg::ShowAtStartup(*m_store));
        CTipDlg dialog(*m_store, m_tips);
        QVERIFY(!dialog.StartupBox()->isChecked());
    }

    void filesThatGiveNoTip() {
        {
            // A missing file shows text 109, disables Next and stores no file position.
            CTipDlg dialog(*m_store, m_dir->filePath("missing.txt"));
            QCOMPARE(dialog.TipText(), UiText(109));
            QVERIFY(!dialog.NextButton()->isEnabled());
        }
        QVERIFY(!m_store->contains(QString::fromLatin1(CTipDlg::kFilePosKey)));
        WriteTips("; nothing but comments\n\n   \n");
        CTipDlg dialog(*m_store, m_tips);
        // A file with only comments, empty and blank lines gives a different text, 33442, and Next
        // stays disabled.
        QCOMPARE(dialog.TipText(), UiText(33442));
        QVERIFY(!dialog.NextButton()->isEnabled());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_store;
    QString m_tips;
};

QTEST_MAIN(TipDialogTest)
#include "TipDialogTest.moc"
