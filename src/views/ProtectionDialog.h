#pragma once
#include <QDialog>

#include "model/ProtectionSettingsLogic.h"

class QLineEdit;
class QRadioButton;

namespace tessely {

class CDocProtected;
class MessageSink;

// Sets or changes a notebook's password and its protection mode. Changing an existing
// password needs the old one; three wrong old passwords close the dialog as cancelled.
// On OK the record holds the new settings; the caller marks the notebook modified
// (MarkModifiedAlways) so that the change is saved.
class ProtectionDialog : public QDialog {
    Q_OBJECT
public:
    ProtectionDialog(CDocProtected& protection, MessageSink& messages, QWidget* parent = nullptr);

    QLineEdit* NewPasswordEdit() const { return m_newPassword; }
    QLineEdit* ConfirmationEdit() const { return m_confirmation; }
    QLineEdit* OldPasswordEdit() const { return m_oldPassword; }
    QRadioButton* WriteProtectionButton() const { return m_writeProtection; }
    QRadioButton* OpenProtectionButton() const { return m_openProtection; }

public slots:
    void accept() override;

private:
    ProtectionSettingsLogic m_logic;
    QLineEdit* m_newPassword;
    QLineEdit* m_confirmation;
    QLineEdit* m_oldPassword;
    QRadioButton* m_writeProtection;
    QRadioButton* m_openProtection;
};

}  // namespace tessely
