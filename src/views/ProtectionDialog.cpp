/*
 * Builds the protection dialog over ProtectionSettingsLogic: three password fields made by
 * MakePasswordEdit and two radio buttons whose group ids are the protection mode constants. At
 * construction the logic decides whether the old password field is enabled and which mode starts
 * checked. On OK the dialog reads the three texts and the checked mode, and the logic's answer
 * closes it as accepted, closes it as cancelled, or keeps it open with the fields as typed.
 */
#include "views/ProtectionDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/CDocProtected.h"
#include "views/PasswordDialog.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTitle = 14101;
constexpr int kNewPasswordLabel = 14102;
constexpr int kConfirmationLabel = 14103;
constexpr int kOldPasswordLabel = 14104;
constexpr int kWriteProtectionLabel = 14105;
constexpr int kOpenProtectionLabel = 14106;
}  // namespace

ProtectionDialog::ProtectionDialog(CDocProtected& protection, MessageSink& messages,
                                   QWidget* parent)
    : QDialog(parent),
      m_logic(protection, messages),
      m_newPassword(new QLineEdit(this)),
      m_confirmation(new QLineEdit(this)),
      m_oldPassword(new QLineEdit(this)),
      m_writeProtection(new QRadioButton(UiText(kWriteProtectionLabel), this)),
      m_openProtection(new QRadioButton(UiText(kOpenProtectionLabel), this)) {
    setWindowTitle(UiText(kTitle));
    // All three fields get the same hidden echo and UTF-8 byte limit as the password dialog's
    // field.
    for (QLineEdit* edit : {m_newPassword, m_confirmation, m_oldPassword}) MakePasswordEdit(edit);
    // Enabled only when the logic says the old password is needed; a disabled field also loses the
    // focus below.
    m_oldPassword->setEnabled(m_logic.OldPasswordEnabled());

    // Exclusive, yet neither button is checked for a notebook without protection: the
    // user has to choose.
    auto* choice = new QButtonGroup(this);
    choice->addButton(m_writeProtection, CDocProtected::kWriteProtected);
    choice->addButton(m_openProtection, CDocProtected::kOpenProtected);
    // For an id that matches neither mode constant, button returns null and both buttons stay
    // unchecked.
    if (QAbstractButton* initial = choice->button(m_logic.InitialChoice()))
        initial->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow(UiText(kNewPasswordLabel), m_newPassword);
    form->addRow(UiText(kConfirmationLabel), m_confirmation);
    form->addRow(UiText(kOldPasswordLabel), m_oldPassword);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ProtectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProtectionDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_writeProtection);
    layout->addWidget(m_openProtection);
    layout->addWidget(buttons);
    (m_oldPassword->isEnabled() ? m_oldPassword : m_newPassword)->setFocus();
}

void ProtectionDialog::accept() {
    // Neither button checked gives 0; the logic gets that together with the three texts as UTF-8.
    std::int32_t choice = m_writeProtection->isChecked()  ? CDocProtected::kWriteProtected
                          : m_openProtection->isChecked() ? CDocProtected::kOpenProtected
                                                          : 0;
    switch (m_logic.OnOk(m_newPassword->text().toStdString(), m_confirmation->text().toStdString(),
                         m_oldPassword->text().toStdString(), choice)) {
        case DialogStep::CloseOk: QDialog::accept(); break;
        case DialogStep::CloseCancel: QDialog::reject(); break;
        // Unlike the password dialog, nothing is selected, so the user corrects the fields as they
        // stand.
        case DialogStep::StayOpen: break;
    }
}

}  // namespace tessely
