#include "views/LinkDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "content/NoteLinks.h"
#include "model/CNote.h"
#include "views/NotePickerDialog.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextTitle = 184;
constexpr int kTextAddress = 33308;
constexpr int kTextBrowse = 33309;
constexpr int kTextNote = 33310;
}  // namespace

LinkDialog::LinkDialog(CTesselyDoc* doc, const QString& address, QWidget* parent)
    : QDialog(parent), m_doc(doc) {
    setWindowTitle(UiText(kTextTitle));
    m_box = new QComboBox(this);
    m_box->setEditable(true);
    m_box->setMinimumWidth(360);
    m_box->addItems({QStringLiteral("file://"), QStringLiteral("ftp://"),
                     QStringLiteral("gopher://"), QStringLiteral("http://"),
                     QStringLiteral("https://"), QStringLiteral("mailto:"), QStringLiteral("news:"),
                     QStringLiteral("telnet:"), QStringLiteral("wais:"),
                     QStringLiteral("tessely:")});
    // Clearing the current index leaves no prefix chosen, so the edit shows exactly the given
    // address.
    m_box->setCurrentIndex(-1);
    m_box->setEditText(address);
    auto* label = new QLabel(UiText(kTextAddress), this);
    label->setBuddy(m_box);
    auto* browse = new QPushButton(UiText(kTextBrowse), this);
    auto* note = new QPushButton(UiText(kTextNote), this);
    // With a null doc the note button is disabled, and ChooseNote also returns false without
    // opening anything.
    note->setEnabled(m_doc != nullptr);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* row = new QHBoxLayout;
    row->addWidget(browse);
    row->addWidget(note);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_box);
    layout->addLayout(row);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &LinkDialog::ChooseFile);
    connect(note, &QPushButton::clicked, this, &LinkDialog::ChooseNote);
}

QString LinkDialog::Address() const { return m_box->currentText().trimmed(); }

void LinkDialog::SetAddress(const QString& address) { m_box->setEditText(address); }

void LinkDialog::ChooseFile() {
    QString path = QFileDialog::getOpenFileName(this);
    // A cancelled file dialog returns an empty path, which leaves the address as it was.
    if (path.isEmpty()) return;
    SetAddress(QStringLiteral("file://") + path);
}

bool LinkDialog::ChooseNote() {
    if (!m_doc) return false;
    NotePickerDialog picker(*m_doc, this);
    // A cancelled picker and an accepted one with no note chosen are both reported as cancelled,
    // and the address is left unchanged.
    if (picker.exec() != QDialog::Accepted || !picker.ChosenNote()) return false;
    const CNote* note = picker.ChosenNote();
    SetAddress(QString::fromStdString(MakeNoteLink(note->m_id, note->Title())));
    return true;
}

}  // namespace tessely
