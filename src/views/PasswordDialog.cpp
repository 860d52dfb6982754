/*
 * Builds the password dialog and passes OK on to PasswordDialogLogic, whose answer decides whether
 * the dialog accepts, rejects or stays open for another try. Every field made by MakePasswordEdit
 * hides its text and is bounded twice: by the line edit's character limit and by a validator that
 * counts UTF-8 bytes, since one character can take several bytes.
 */
#include "views/PasswordDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

#include "model/CDocProtected.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTitleOpen = 14201;
constexpr int kTitleUnlock = 14202;
constexpr int kPasswordLabel = 14203;
// "The notebook %s is protected with a password."
constexpr int kNotebookLabel = 33275;

class PasswordLengthValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Counts bytes, not characters: were the limit 16, eight two-byte characters (16 bytes) would
    // be Acceptable and nine (18 bytes) Invalid, so the keystroke that passes the limit is
    // refused.
    State validate(QString& input, int&) const override {
        return static_cast<std::size_t>(input.toUtf8().size()) <= CDocProtected::kMaxPasswordLength
                   ? Acceptable
                   : Invalid;
    }
};
}  // namespace

void MakePasswordEdit(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(static_cast<int>(CDocProtected::kMaxPasswordLength));
    // Parented to the edit, so Qt deletes the validator together with it.
    edit->setValidator(new PasswordLengthValidator(edit));
}

PasswordDialog::PasswordDialog(CDocProtected& protection, bool remove, MessageSink& messages,
                               QWidget* parent, const QString& notebookName)
    : QDialog(parent), m_logic(protection, remove, messages), m_password(new QLineEdit(this)) {
    setWindowTitle(UiText(remove ? kTitleUnlock : kTitleOpen));
    MakePasswordEdit(m_password);

    auto* form = new QFormLayout;
    form->addRow(UiText(kPasswordLabel), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);
    auto* layout = new QVBoxLayout(this);
    if (!notebookName.isEmpty()) {
        auto* which = new QLabel(UiFormat(kNotebookLabel, notebookName.toStdString()), this);
        which->setObjectName(QStringLiteral("notebookName"));
        // Plain text, so that a notebook name is never read as rich text.
        which->setTextFormat(Qt::PlainText);
        layout->addWidget(which);
    }
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_password->setFocus();
}

void PasswordDialog::accept() {
    // The logic gets the typed text as UTF-8 and answers with the step to take.
    switch (m_logic.OnOk(m_password->text().toStdString())) {
        case DialogStep::CloseOk: QDialog::accept(); break;
        case DialogStep::CloseCancel: QDialog::reject(); break;
        case DialogStep::StayOpen:
            // Selecting the rejected text lets the next try replace it by simply typing.
            m_password->selectAll();
            m_password->setFocus();
            break;
    }
}

}  // namespace tessely
