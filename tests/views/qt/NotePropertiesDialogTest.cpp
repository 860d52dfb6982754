/*
 * Checks that NotePropertiesDialog shows a note's title, source, date and storage kind as plain
 * text. It also checks that the remark editor writes back to the note only when accepted with a
 * changed text and no write protection. Each test builds its own CTesselyDoc with one note under
 * the root and opens the dialog on that note. It then reads the dialog's texts, or drives accept()
 * and reject() and checks the note and the document's modified flag.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

#include "model/CTesselyDoc.h"
#include "platform/LanguageResources.h"
#include "views/NotePropertiesDialog.h"
#include "views/UiText.h"
#include "views/qt/support/ViewTestHome.h"

using namespace tessely;

class NotePropertiesDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests in this class, so every dialog here is built after the test home
    // is set.
    void initTestCase() { m_home.Set(); }

    void showsTheNotesFieldsAsPlainText() {
        CTesselyDoc doc;
        // The title holds markup and a percent sign, so the label text shows whether either one is
        // interpreted.
        CNote* note = doc.Root()->NewNote("<b>Page</b> 100%");
        note->m_source = "http://127.0.0.1/page?a=%s";
        note->m_storage = CNote::kLink;
        // tm_year counts from 1900 and tm_mon from zero, so 2 is shown as month 03. tm_isdst of -1
        // lets mktime decide daylight saving, so the local time read back matches these fields.
        std::tm when{};
        when.tm_year = 2021 - 1900;
        when.tm_mon = 2;
        when.tm_mday = 4;
        when.tm_hour = 5;
        when.tm_min = 6;
        when.tm_isdst = -1;
        note->m_date = static_cast<std::uint32_t>(std::mktime(&when));
        NotePropertiesDialog dialog(*note, doc);

        QCOMPARE(dialog.TitleText(), QString("Title: <b>Page</b> 100%"));
        QCOMPARE(dialog.SourceText(), QString("Source: http://127.0.0.1/page?a=%s"));
        QCOMPARE(dialog.DateText(), QString("Date: 2021-03-04 05:06"));
        QCOMPARE(dialog.StorageText(), UiText(33082));
        note->m_storage = CNote::kStored;
        // The stored kind is checked on a dialog built after m_storage changed.
        QCOMPARE(NotePropertiesDialog(*note, doc).StorageText(), UiText(33081));
        // A page title never turns into markup.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void okStoresAChangedRemark() {
        CTesselyDoc doc;
        CNote* note = doc.Root()->NewNote("Note");
        note->m_remark = "old";
        NotePropertiesDialog dialog(*note, doc);
        QVERIFY(dialog.RemarkEdit()->isEnabled());
        dialog.RemarkEdit()->setPlainText("new remark");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(note->m_remark, std::string("new remark"));
        QVERIFY(doc.IsModified());
    }

    void cancelAndUntouchedRemarksChangeNothing() {
        CTesselyDoc doc;
        CNote* note = doc.Root()->NewNote("Note");
        // Legacy code-page bytes that the editor cannot show exactly.
        note->m_remark = "\xC4pfel";
        {
            // Each block destroys its dialog before the next one is built on the same note.
            NotePropertiesDialog dialog(*note, doc);
            dialog.RemarkEdit()->setPlainText("changed");
            // Rejecting throws away the typed text.
            dialog.reject();
        }
        {
            NotePropertiesDialog dialog(*note, doc);
            // Accepting with the remark untouched must not pass its bytes through the editor's
            // text, as the unchanged bytes and clean document below show.
            dialog.accept();
        }
        QCOMPARE(note->m_remark, std::string("\xC4pfel"));
        QVERIFY(!doc.IsModified());
    }

    void writeProtectionKeepsTheRemark() {
        CTesselyDoc doc;
        CNote* note = doc.Root()->NewNote("Note");
        note->m_remark = "kept";
        doc.Protection().m_mode = CDocProtected::kWriteProtected;
        NotePropertiesDialog dialog(*note, doc);
        QVERIFY(!dialog.RemarkEdit()->isEnabled());
        // The text is set even though the editor is disabled, so the check shows that accept()
        // ignores it.
        dialog.RemarkEdit()->setPlainText("changed anyway");
        dialog.accept();
        QCOMPARE(note->m_remark, std::string("kept"));
        QVERIFY(!doc.IsModified());
    }

private:
    test::ViewTestHome m_home;
};

QTEST_MAIN(NotePropertiesDialogTest)
#include "NotePropertiesDialogTest.moc"
