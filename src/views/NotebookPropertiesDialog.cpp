/*
 * Builds and runs the notebook properties dialog. The constructor reads the notebook's properties
 * once, shows its two free texts in plain-text edits that are disabled when the properties say
 * they can't be edited, and fills four labels with the note count and the file's size and times.
 * accept() then writes back only the texts the user touched, and leaves the dialog open when the
 * write is refused or throws. The edits' modified flags are the state shared between the two: they
 * are cleared at creation so that they record user edits only.
 */
#include "views/NotebookPropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <ctime>
#include <exception>

#include "model/CTesselyDoc.h"
#include "model/NotebookProperties.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTitle = 14301;
constexpr int kFirstTextLabel = 14302;
constexpr int kSecondTextLabel = 14303;
constexpr int kSizeFormat = 33046;
constexpr int kCreatedFormat = 33047;
constexpr int kModifiedFormat = 33048;
constexpr int kNotSavedYet = 33075;
constexpr int kTimeFormat = 33084;
constexpr int kNoteCountFormat = 33247;

// Gives an empty string when the time can't be converted to local time, or when strftime's result
// doesn't fit in the 256-byte buffer, since strftime then returns 0. With the fallback format
// "%Y-%m-%d %H:%M" the text is 16 characters long.
std::string LocalTimeText(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local)) return {};
    std::string format = UiLanguage().Text(kTimeFormat);
    if (format.empty()) format = "%Y-%m-%d %H:%M";
    char text[256];
    std::size_t length = std::strftime(text, sizeof text, format.c_str(), &local);
    return std::string(text, length);
}

// Clearing the modified flag after the text is set lets accept() tell user edits from the initial
// text. Tab moves the focus instead of inserting a tab.
QPlainTextEdit* MakeTextEdit(const std::string& text, bool editable, QWidget* parent) {
    auto* edit = new QPlainTextEdit(QString::fromStdString(text), parent);
    edit->setTabChangesFocus(true);
    edit->setEnabled(editable);
    edit->document()->setModified(false);
    return edit;
}
}  // namespace

NotebookPropertiesDialog::NotebookPropertiesDialog(CTesselyDoc& doc, QWidget* parent)
    : QDialog(parent),
      m_doc(doc),
      m_text1(nullptr),
      m_text2(nullptr),
      m_count(new QLabel(this)),
      m_size(new QLabel(this)),
      m_created(new QLabel(this)),
      m_modified(new QLabel(this)) {
    setWindowTitle(UiText(kTitle));
    // If reading throws, the message is shown and the dialog is built from a default-constructed
    // NotebookProperties.
    NotebookProperties props;
    try {
        props = ReadNotebookProperties(doc);
    } catch (const std::exception&) {
        doc.Messages().ShowMessage(msg::kGenericFailure);
    }
    // The edits are made only after the properties are read, because both their text and whether
    // they are enabled come from them.
    m_text1 = MakeTextEdit(props.text1, props.editable, this);
    m_text2 = MakeTextEdit(props.text2, props.editable, this);

    m_count->setText(UiFormat(kNoteCountFormat, props.noteCount));
    if (props.hasFile) {
        m_size->setText(UiFormat(kSizeFormat, props.sizeKb));
        m_created->setText(UiFormat(kCreatedFormat, LocalTimeText(props.created)));
        m_modified->setText(UiFormat(kModifiedFormat, LocalTimeText(props.modified)));
    } else {
        m_size->hide();
        m_created->hide();
        // A notebook whose file has gone since it was opened shows no file details.
        if (doc.PathName().empty()) {
            m_modified->setText(UiText(kNotSavedYet));
        } else {
            m_modified->hide();
        }
    }

    auto* form = new QFormLayout;
    form->addRow(UiText(kFirstTextLabel), m_text1);
    form->addRow(UiText(kSecondTextLabel), m_text2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &NotebookPropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NotebookPropertiesDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // The labels are stacked in this fixed order below the form, whether they are shown or hidden.
    for (QLabel* label : {m_count, m_size, m_created, m_modified}) layout->addWidget(label);
    layout->addWidget(buttons);
}

void NotebookPropertiesDialog::accept() {
    try {
        // A text the user left alone keeps its bytes: texts of old notebooks may not be
        // UTF-8 and would not survive the way through the edit.
        std::string text1 = m_text1->document()->isModified() ? m_text1->toPlainText().toStdString()
                                                              : m_doc.m_text1;
        std::string text2 = m_text2->document()->isModified() ? m_text2->toPlainText().toStdString()
                                                              : m_doc.m_text2;
        // A disabled first edit means write protection at construction time, so OK closes without
        // writing. When the write is refused, a message is shown and the dialog stays open.
        if (m_text1->isEnabled() && !ApplyNotebookProperties(m_doc, text1, text2)) {
            m_doc.Messages().ShowMessage(msg::kWriteProtected);
            return;
        }
    } catch (const std::exception&) {
        // Any exception shows the generic failure and keeps the dialog open.
        m_doc.Messages().ShowMessage(msg::kGenericFailure);
        return;
    }
    QDialog::accept();
}

}  // namespace tessely
