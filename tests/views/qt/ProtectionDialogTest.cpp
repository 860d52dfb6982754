/*
 * Tests ProtectionDialog, which sets, changes or removes a notebook password with write or open
 * protection. It also tests NotebookPropertiesDialog, which shows a notebook's file facts and
 * edits its two texts. Each test drives a dialog through accept(), reads the recorded messages and
 * the finished signal, and then checks the CDocProtected or CTesselyDoc it was given. A refused
 * accept leaves the dialog open and the model untouched.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "model/CDocProtected.h"
#include "model/CTesselyDoc.h"
#include "support/Fakes.h"
#include "support/TempDir.h"
#include "views/NotebookPropertiesDialog.h"
#include "views/ProtectionDialog.h"
#include "views/UiText.h"
#include "views/qt/support/ViewTestHome.h"

using namespace tessely;

// The notebook's settings dialogs: protection, and the notebook properties.
class ProtectionDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_home.Set(); }

    void setsAPasswordWithWriteProtection() {
        CDocProtected protection;
        test::RecordingMessages messages;
        ProtectionDialog dialog(protection, messages);
        // With no password yet, the old-password field is disabled and no protection kind is
        // preselected.
        QVERIFY(!dialog.OldPasswordEdit()->isEnabled());
        QVERIFY(!dialog.WriteProtectionButton()->isChecked());
        QVERIFY(!dialog.OpenProtectionButton()->isChecked());
        QSignalSpy finished(&dialog, &QDialog::finished);

        dialog.NewPasswordEdit()->setText("abc");
        dialog.ConfirmationEdit()->setText("abc");
        // Matching passwords without a chosen protection are refused first with kChooseProtection.
        // The next accept, with protection chosen, is refused for the differing confirmation.
        dialog.accept();  // no protection chosen
        dialog.WriteProtectionButton()->setChecked(true);
        dialog.ConfirmationEdit()->setText("abd");
        dialog.accept();  // confirmation differs
        // Neither refusal closed the dialog or set a password.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(messages.shown, (std::vector<int>{msg::kChooseProtection, msg::kPasswordsDiffer}));
        QVERIFY(!protection.HasPassword());

        dialog.ConfirmationEdit()->setText("abc");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(protection.IsWriteProtected());
        QVERIFY(protection.CheckPassword("abc"));
    }

    void changingNeedsTheOldPassword() {
        CDocProtected protection;
        protection.SetPassword("old", CDocProtected::kOpenProtected);
        test::RecordingMessages messages;
        ProtectionDialog dialog(protection, messages);
        // An existing password enables the old-password field and preselects its protection kind.
        QVERIFY(dialog.OldPasswordEdit()->isEnabled());
        QVERIFY(dialog.OpenProtectionButton()->isChecked());
        QSignalSpy finished(&dialog, &QDialog::finished);

        dialog.NewPasswordEdit()->setText("new");
        dialog.ConfirmationEdit()->setText("new");
        // An empty old password gives kEmptyPassword and does not count as an attempt. "OLD" and
        // "ol" are the first two wrong ones, and "x" below is the third.
        dialog.accept();  // old password empty
        // Both a different case and a prefix of the right password fail.
        for (const char* wrong : {"OLD", "ol"}) {
            dialog.OldPasswordEdit()->setText(wrong);
            dialog.accept();
        }
        QCOMPARE(finished.count(), 0);
        QCOMPARE(messages.shown,
                 (std::vector<int>{msg::kEmptyPassword, msg::kWrongPassword, msg::kWrongPassword}));
        QVERIFY(protection.CheckPassword("old"));

        dialog.OldPasswordEdit()->setText("x");
        dialog.accept();  // the third wrong old password gives up
        // Only the third failure fires finished, with Rejected, and the old password and open
        // protection stay.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(protection.CheckPassword("old"));
        QVERIFY(protection.IsOpenProtected());
    }

    void emptyNewPasswordRemovesTheProtection() {
        CDocProtected protection;
        protection.SetPassword("old", CDocProtected::kWriteProtected);
        test::RecordingMessages messages;
        ProtectionDialog dialog(protection, messages);
        QVERIFY(dialog.WriteProtectionButton()->isChecked());
        // Leaving the new password and its confirmation empty, with the right old password,
        // removes the protection without any message.
        dialog.OldPasswordEdit()->setText("old");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!protection.HasPassword());
        QCOMPARE(protection.m_mode, std::int32_t(CDocProtected::kNone));
        QVERIFY(messages.shown.empty());
    }

    void notebookPropertiesShowTheFileAndStoreChangedTexts() {
        test::TempDir dir;
        std::string path = dir.File("book.tsl");
        {
            CTesselyDoc writer;
            writer.Root()->NewNote("one");
            writer.Root()->NewChild("c")->NewNote("two");
            QVERIFY(writer.OnSaveDocument(path));
        }
        CTesselyDoc doc;
        QVERIFY(doc.OnOpenDocument(path, nullptr));
        // An old notebook's text in a legacy code page, not UTF-8.
        doc.m_text1 = "\xC4pfel";
        doc.m_text2 = "plain";

        NotebookPropertiesDialog dialog(doc);
        // The count is 2: one note in the root and one in the child category "c", so notes in
        // sub-categories are counted.
        QCOMPARE(dialog.NoteCountLabel()->text(), UiFormat(33247, 2));
        QVERIFY(!dialog.SizeLabel()->isHidden());
        // UiFormat with an empty argument, trimmed, gives the label's fixed start; the date after
        // it is not compared.
        QVERIFY(dialog.CreatedLabel()->text().startsWith(UiFormat(33047, "").trimmed()));
        QVERIFY(!dialog.ModifiedLabel()->text().isEmpty());
        QVERIFY(dialog.FirstTextEdit()->isEnabled());

        // Only the edited text is taken from the dialog; the other keeps its bytes.
        dialog.SecondTextEdit()->selectAll();
        QTest::keyClicks(dialog.SecondTextEdit(), "changed");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(doc.m_text1, std::string("\xC4pfel"));
        QCOMPARE(doc.m_text2, std::string("changed"));
        QVERIFY(doc.IsModified());
    }

    void notebookPropertiesOfAnUnsavedOrProtectedNotebook() {
        CTesselyDoc doc;
        doc.m_text1 = "kept";
        doc.Protection().SetPassword("pw", CDocProtected::kWriteProtected);
        NotebookPropertiesDialog dialog(doc);
        // An unsaved notebook has no file, so the size and creation labels are hidden and the
        // modified label shows fixed text.
        QVERIFY(dialog.SizeLabel()->isHidden());
        QVERIFY(dialog.CreatedLabel()->isHidden());
        QCOMPARE(dialog.ModifiedLabel()->text(), UiText(33075));
        // Write protection disables both text edits, and accept() then changes neither the texts
        // nor the modified flag.
        QVERIFY(!dialog.FirstTextEdit()->isEnabled());
        QVERIFY(!dialog.SecondTextEdit()->isEnabled());
        dialog.accept();
        QCOMPARE(doc.m_text1, std::string("kept"));
        QVERIFY(!doc.IsModified());
    }

private:
    test::ViewTestHome m_home;
};

QTEST_MAIN(ProtectionDialogTest)
#include "ProtectionDialogTest.moc"
