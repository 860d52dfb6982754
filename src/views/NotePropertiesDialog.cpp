/*
 * Shows a note's title, source, date and storage kind as read-only text, and its remark in an
 * editor. The four texts are built once in the constructor and kept in m_texts in a fixed order
 * for the accessors. accept writes the remark back only when the notebook is writable and the text
 * differs from what was shown, and only then marks the notebook modified.
 */
#include "views/NotePropertiesDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <ctime>
#include <string>

#include "model/CNote.h"
#include "model/CTesselyDoc.h"
#include "views/UiText.h"

namespace tessely {

namespace {

constexpr int kTxtTitle = 33078;
constexpr int kTxtSource = 33079;
constexpr int kTxtDate = 33080;
constexpr int kTxtStored = 33081;
constexpr int kTxtLink = 33082;
constexpr int kTxtDialogTitle = 33083;
constexpr int kTxtDateFormat = 33084;
constexpr int kTxtRemark = 33077;

// The text can be selected with the mouse, so the user can copy a title or address but not edit
// it.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
    // Titles and addresses come from web pages: never let them be read as markup.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

QString NotePropertiesDialog::FormatDate(std::uint32_t date) {
    // The stored date is treated as a time_t, that is, seconds since the Unix epoch.
    const std::time_t when = static_cast<std::time_t>(date);
    std::tm local{};
    // If the date cannot be converted to local time, the raw number is shown instead.
    if (!localtime_r(&when, &local)) return QString::number(date);
    const std::string& format = UiLanguage().Text(kTxtDateFormat);
    char buffer[256];
    // strftime returns 0 when the result does not fit into the 256 bytes or comes out empty; an
    // empty format is not passed to it at all.
    std::size_t length =
        format.empty() ? 0 : std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    // A missing or overlong format falls back to a plain date and time.
    if (length == 0) length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
    return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(length));
}

NotePropertiesDialog::NotePropertiesDialog(CNote& note, CTesselyDoc& doc, QWidget* parent)
    : QDialog(parent), m_note(note), m_doc(doc) {
    QString title = UiText(kTxtDialogTitle);
    // Accelerator markers and trailing dots are stripped, so "P&roperties..." becomes
    // "Properties".
    title.remove(QLatin1Char('&'));
    while (title.endsWith(QLatin1Char('.'))) title.chop(1);
    setWindowTitle(title);

    // The accessors read these slots by index: 0 is the title, 1 the source, 2 the date and 3 the
    // storage kind.
    m_texts[0] = UiFormat(kTxtTitle, note.Title());
    m_texts[1] = UiFormat(kTxtSource, note.m_source);
    m_texts[2] = UiFormat(kTxtDate, FormatDate(note.m_date).toStdString());
    m_texts[3] = UiText(note.m_storage == CNote::kStored ? kTxtStored : kTxtLink);

    auto* layout = new QVBoxLayout(this);
    for (const QString& text : m_texts) layout->addWidget(PlainLabel(text, this));
    layout->addWidget(PlainLabel(UiText(kTxtRemark), this));
    m_shownRemark = QString::fromStdString(note.m_remark);
    // m_shownRemark keeps exactly what the editor was given, so that accept can tell whether the
    // user changed it.
    m_remark = new QPlainTextEdit(m_shownRemark, this);
    // Tab moves the focus to the next control instead of inserting a tab character into the
    // remark.
    m_remark->setTabChangesFocus(true);
    // In a write-protected notebook the remark is shown but cannot be edited.
    m_remark->setEnabled(!doc.Protection().IsWriteProtected());
    layout->addWidget(m_remark);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &NotePropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NotePropertiesDialog::reject);
    layout->addWidget(buttons);
}

QString NotePropertiesDialog::TitleText() const { return m_texts[0]; }
QString NotePropertiesDialog::SourceText() const { return m_texts[1]; }
QString NotePropertiesDialog::DateText() const { return m_texts[2]; }
QString NotePropertiesDialog::StorageText() const { return m_texts[3]; }

void NotePropertiesDialog::accept() {
    // Only a remark the user changed is stored: an untouched one keeps its bytes, also
    // those of an old notebook's legacy code page, which the editor cannot show exactly.
    const QString edited = m_remark->toPlainText();
    // Write protection is checked again here, when OK is pressed, rather than relying only on the
    // editor's disabled state.
    if (!m_doc.Protection().IsWriteProtected() && edited != m_shownRemark) {
        m_note.m_remark = edited.toStdString();
        m_doc.SetModifiedFlag(true);
    }
    QDialog::accept();
}

}  // namespace tessely
