/*
 * Qt Test cases for the note picker, link, date and table dialogs and for the menu-key filter,
 * each run against real widgets. initTestCase loads the English language file once, and every
 * dialog built later takes its texts from it. Each slot builds its own document, settings or
 * dialog on the stack and checks the result through the dialogs' accessors instead of through
 * clicks. main sets TESSELY_HOME to a temporary directory before it creates the QApplication that
 * the widgets need.
 */
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "model/CNote.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "platform/LanguageResources.h"
#include "views/AppSettings.h"
#include "views/DateTimeDialog.h"
#include "views/EditorValues.h"
#include "views/LinkDialog.h"
#include "views/NotePickerDialog.h"
#include "views/PageKeys.h"
#include "views/TableDialog.h"
#include "views/UiText.h"

using namespace tessely;

class EditorDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The language must be loaded and set before any dialog is built, since the picker's root
        // text is compared with UiText. m_language is a member, so it stays alive for every slot.
        QVERIFY(m_language.LoadFile(TESSELY_SOURCE_DIR "/resources/Language/TSLEng.txt"));
        SetUiLanguage(&m_language);
    }

    // Categories fill when first expanded, once; OK only with a note selected.
    void pickerFillsLazilyAndEnablesOkForNotes() {
        CTesselyDoc doc;
        doc.OnNewDocument();
        // The notes are made in the order Second, then First, and given the opposite positions. If
        // First shows up at child 0, the sort went by m_position and not by creation order.
        CNoteCata* pages = doc.Root()->NewChild("Pages");
        CNote* second = pages->NewNote("Second");
        CNote* first = pages->NewNote("First");
        first->m_position = 0;
        second->m_position = 1;
        first->m_storage = CNote::kStored;
        // A category with no notes, used to check that it shows no expand indicator.
        doc.Root()->NewChild("Empty");

        NotePickerDialog picker(doc);
        QTreeWidget* tree = picker.Tree();
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), UiText(33052));
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 2);
        QVERIFY(!picker.OkEnabled());

        // The test does not assume an order for the two categories under the root, so it finds
        // each one by its text.
        QTreeWidgetItem* pagesItem =
            root->child(0)->text(0) == "Pages" ? root->child(0) : root->child(1);
        QTreeWidgetItem* emptyItem = pagesItem == root->child(0) ? root->child(1) : root->child(0);
        QCOMPARE(pagesItem->childCount(), 0);  // not filled before it is opened
        QCOMPARE(emptyItem->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
        // Expand, collapse, then expand again. A second fill would give four children, so a count
        // of 2 shows the fill happens only once.
        pagesItem->setExpanded(true);
        pagesItem->setExpanded(false);
        pagesItem->setExpanded(true);
        QCOMPARE(pagesItem->childCount(), 2);
        QCOMPARE(pagesItem->child(0)->text(0), QString("First"));  // by position

        // A category item is not a note, so OK stays off and ChosenNote is null. The same holds
        // for the root further down.
        tree->setCurrentItem(pagesItem);
        QVERIFY(!picker.OkEnabled());
        QVERIFY(!picker.ChosenNote());
        tree->setCurrentItem(pagesItem->child(1));
        QVERIFY(picker.OkEnabled());
        QCOMPARE(picker.ChosenNote(), second);
        tree->setCurrentItem(root);
        QVERIFY(!picker.OkEnabled());
        QVERIFY(!picker.ChosenNote());
    }

    void linkDialogOffersThePrefixes() {
        LinkDialog dialog(nullptr, QStringLiteral("http://example.com/"));
        QCOMPARE(dialog.Address(), QString("http://example.com/"));
        QCOMPARE(dialog.Box()->count(), 10);
        QCOMPARE(dialog.Box()->itemText(9), QString("tessely:"));
    }

    // The stored default is preselected only when it matches a pattern exactly; the
    // default button stores the selected pattern.
    void dateDialogPreselectsTheExactDefault() {
        QTemporaryDir dir;
        AppSettings settings(dir.path().toStdString());
        // Value-initialising leaves every field zero, and tm_mday is then set to 1 because a day
        // of 0 is out of range.
        std::tm now{};
        now.tm_year = 126;
        now.tm_mday = 1;
        settings.Change([](CAppOption& o) { o.m_dateFormat = "%#m/%#d/%y"; });
        {
            // The scope ends the dialog before the settings are read back, so whatever MakeDefault
            // wrote is the value checked below.
            DateTimeDialog dialog(settings, now);
            QCOMPARE(dialog.List()->count(), 24);
            QCOMPARE(dialog.SelectedIndex(), 8);
            // Row 9 is selected and then stored as the default, which the check after the block
            // expects to be "%Y-%m-%d".
            dialog.List()->setCurrentRow(9);
            dialog.MakeDefault();
        }
        QCOMPARE(settings.Options().m_dateFormat, std::string("%Y-%m-%d"));
        // This format differs from the earlier one only in letter case, so no pattern matches it
        // exactly and the selection falls back to index 0.
        settings.Change([](CAppOption& o) { o.m_dateFormat = "%#M/%#D/%Y"; });
        DateTimeDialog dialog(settings, now);
        QCOMPARE(dialog.SelectedIndex(), 0);
    }

    void tableDialogBoundsRowsAndColumns() {
        TableDialog dialog;
        const TableDialog::Values start = dialog.Chosen();
        QCOMPARE(start.rows, 2);
        QCOMPARE(start.tableAttributes, QString("BORDER=1 BGCOLOR=black"));
        TableDialog::Values wild;
        // Rows far above the range and columns below it are clamped by Set, to kMaxTableSize and
        // kMinTableSize.
        wild.rows = 100000;
        wild.columns = 0;
        dialog.Set(wild);
        QCOMPARE(dialog.Chosen().rows, kMaxTableSize);
        QCOMPARE(dialog.Chosen().columns, kMinTableSize);
    }

    // While a page has the focus, the menus' Ctrl keys pass the page by; editing keys stay.
    void menuKeysPassThePage() {
        struct Case {
            int key;
            Qt::KeyboardModifiers mods;
            bool passes;
        };
        const Case cases[] = {
            {Qt::Key_E, Qt::ControlModifier, true},                       // switch to the editor
            {Qt::Key_S, Qt::ControlModifier, true},                       // save
            {Qt::Key_PageDown, Qt::ControlModifier, true},                // next note
            {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, true},   // new note
            {Qt::Key_C, Qt::ControlModifier, false},                      // copy
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false},  // redo
            {Qt::Key_E, Qt::NoModifier, false},                           // typing
            {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, false},    // AltGr on some keyboards
        };
        for (const Case& c : cases) {
            // The event is accepted before the call, so a pass shows up as PassMenuKeys clearing
            // the accepted flag.
            QKeyEvent event(QEvent::ShortcutOverride, c.key, c.mods);
            event.accept();
            QCOMPARE(PassMenuKeys(&event), c.passes);
            if (c.passes) QVERIFY(!event.isAccepted());
        }
        // Ctrl+E passes as a ShortcutOverride, but the same keys sent as a KeyPress are not
        // passed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!PassMenuKeys(&press));
    }

private:
    LanguageResources m_language;
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    // The variable is set before the QApplication exists. home lives until qExec returns, so the
    // directory stays for the whole run.
    qputenv("TESSELY_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    EditorDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EditorDialogsTest.moc"
