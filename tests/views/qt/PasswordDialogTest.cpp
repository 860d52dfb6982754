/*
 * Tests PasswordDialog on its own and through QtPasswordPrompt, which shows it as a modal dialog.
 * The direct tests set the password edit and call accept(), counting finished signals and the
 * message ids that test::RecordingMessages records. The prompt tests queue answers with
 * AnswerDialogs before calling AskToOpen, because that call does not return until the dialog
 * closes. The rules checked are these: three wrong passwords reject, empty entries are not
 * attempts, an unlocking dialog removes the password, and typing stops at twenty bytes.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>

#include "model/CDocProtected.h"
#include "support/Fakes.h"
#include "views/PasswordDialog.h"
#include "views/QtPasswordPrompt.h"
#include "views/UiText.h"
#include "views/qt/support/ViewTestHome.h"

using namespace tessely;

namespace {

// Types each password into the modal password dialog and presses OK, one per turn of
// the event loop, as long as a password dialog is open and passwords are left.
// label, when given, receives the text naming the notebook.
void AnswerDialogs(std::shared_ptr<std::deque<QString>> passwords, QString* label = nullptr) {
    // A zero-delay single shot fires only once control is back in an event loop, such as the one a
    // modal dialog runs. So the callback finds the dialog that was opened after AnswerDialogs
    // returned.
    QTimer::singleShot(0, [passwords, label] {
        auto* dialog = qobject_cast<PasswordDialog*>(QApplication::activeModalWidget());
        // With no modal password dialog open or no passwords left, the chain stops and schedules
        // nothing more.
        if (!dialog || passwords->empty()) return;
        // The label is copied only when the dialog has a child named notebookName and the caller
        // passed somewhere to put it.
        if (auto* which = dialog->findChild<QLabel*>(QStringLiteral("notebookName"));
            which && label)
            *label = which->text();
        dialog->PasswordEdit()->setText(passwords->front());
        passwords->pop_front();
        // Clicking the OK button sends the answer through the dialog's button box, as a user
        // would.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // Re-arms itself for the next turn. The captured shared_ptr keeps the deque alive after
        // the caller's temporary is gone.
        AnswerDialogs(passwords, label);
    });
}

}  // namespace

class PasswordDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_home.Set(); }

    void threeWrongPasswordsCloseAsCancelled() {
        CDocProtected protection;
        protection.SetPassword("secret", CDocProtected::kOpenProtected);
        test::RecordingMessages messages;
        PasswordDialog dialog(protection, false, messages);
        QSignalSpy finished(&dialog, &QDialog::finished);

        // Checking is case-sensitive: the first try is one wrong attempt.
        for (const char* wrong : {"Secret", "nope", "secret "}) {
            // Checked before each try: the dialog is still open after zero, one and two wrong
            // passwords.
            QCOMPARE(finished.count(), 0);
            dialog.PasswordEdit()->setText(QString::fromUtf8(wrong));
            dialog.accept();
        }
        QCOMPARE(finished.count(), 1);
        // The first argument of finished is the result code, which is Rejected after the third
        // failure.
        QCOMPARE(finished.front().front().toInt(), int(QDialog::Rejected));
        QCOMPARE(messages.shown,
                 (std::vector<int>{msg::kWrongPassword, msg::kWrongPassword, msg::kWrongPassword}));
        // Failed attempts leave the protection as it was.
        QVERIFY(protection.IsOpenProtected());
    }

    void emptyPasswordIsNoAttempt() {
        CDocProtected protection;
        protection.SetPassword("secret", CDocProtected::kOpenProtected);
        test::RecordingMessages messages;
        PasswordDialog dialog(protection, false, messages);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // Four empty accepts, one more than the wrong-password limit, do not close the dialog, so
        // empty entries are not counted.
        for (int i = 0; i < 4; ++i) dialog.accept();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(messages.shown, std::vector<int>(4, msg::kEmptyPassword));
        dialog.PasswordEdit()->setText("secret");
        dialog.accept();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The prompt a notebook opens with: the modal dialog driven through its OK button.
    void promptAcceptsTheRightPasswordOnTheSecondTry() {
        CDocProtected protection;
        protection.SetPassword("secret", CDocProtected::kOpenProtected);
        test::RecordingMessages messages;
        QtPasswordPrompt prompt(nullptr, &messages);
        std::vector<bool> modal;
        // The hook records every change in modality: true when the dialog opens and false when it
        // closes.
        prompt.SetModalHook([&](bool open) { modal.push_back(open); });

        QString label;
        AnswerDialogs(std::make_shared<std::deque<QString>>(std::deque<QString>{"wrong", "secret"}),
                      &label);
        // The queued answers type "wrong" and then "secret", so AskToOpen succeeds after one
        // wrong-password message.
        QVERIFY(prompt.AskToOpen(protection, "Travel.tsl"));
        QCOMPARE(messages.shown, std::vector<int>{msg::kWrongPassword});
        // The label naming the notebook quotes the file name passed to AskToOpen.
        QVERIFY2(label.contains("\"Travel.tsl\""), qPrintable(label));
        QCOMPARE(modal, (std::vector<bool>{true, false}));
        // Opening leaves the protection in place.
        QVERIFY(protection.IsOpenProtected());
    }

    void promptRefusesAfterThreeWrongPasswords() {
        CDocProtected protection;
        protection.SetPassword("secret", CDocProtected::kOpenProtected);
        test::RecordingMessages messages;
        QtPasswordPrompt prompt(nullptr, &messages);
        AnswerDialogs(std::make_shared<std::deque<QString>>(std::deque<QString>{"a", "b", "c"}));
        // Three wrong answers use up the attempts, so AskToOpen returns false after three
        // messages.
        QVERIFY(!prompt.AskToOpen(protection, "x.tsl"));
        QCOMPARE(messages.shown.size(), std::size_t(3));
    }

    void unlockRemovesThePassword() {
        CDocProtected protection;
        protection.SetPassword("secret", CDocProtected::kWriteProtected);
        test::RecordingMessages messages;
        // true here, against false in the other tests, makes accepting the right password remove
        // it.
        PasswordDialog dialog(protection, true, messages);
        dialog.PasswordEdit()->setText("secret");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!protection.HasPassword());
        QCOMPARE(protection.m_mode, std::int32_t(CDocProtected::kNone));
        QVERIFY(messages.shown.empty());
    }

    // Passwords are stored as at most 20 bytes: typing stops there, also for letters
    // that take two bytes, so a password is never cut short behind the user's back.
    void typingStopsAtTwentyBytes() {
        CDocProtected protection;
        test::RecordingMessages messages;
        PasswordDialog dialog(protection, false, messages);
        // Twenty-five one-byte characters are typed and only twenty arrive.
        QTest::keyClicks(dialog.PasswordEdit(), QString(25, QChar('x')));
        QCOMPARE(dialog.PasswordEdit()->text().size(), 20);
        dialog.PasswordEdit()->clear();
        for (int i = 0; i < 15; ++i) {  // é takes two bytes
            // Each event carries é as its text with Qt::Key_unknown. Fifteen presses at two bytes
            // each would make 30 bytes, but only ten letters, 20 bytes, fit.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                            QString(QChar(0xE9)));
            QApplication::sendEvent(dialog.PasswordEdit(), &press);
        }
        QCOMPARE(dialog.PasswordEdit()->text(), QString(10, QChar(0xE9)));
    }

private:
    test::ViewTestHome m_home;
};

QTEST_MAIN(PasswordDialogTest)
#include "PasswordDialogTest.moc"
