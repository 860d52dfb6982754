#pragma once
#include <QDialog>

#include "model/PasswordDialogLogic.h"

class QLineEdit;

namespace tessely {

// Makes a line edit a password field that takes at most the bytes a stored password
// may have (counted in UTF-8, so that no password is cut short on saving).
void MakePasswordEdit(QLineEdit* edit);

class CDocProtected;
class MessageSink;

// Asks for a notebook's password: when an opening-protected notebook opens, or, with
// remove set, to lift the protection (the right password then removes it). Three wrong
// passwords close the dialog as cancelled.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // notebookName, when given, is shown above the field: which notebook asks.
    PasswordDialog(CDocProtected& protection, bool remove, MessageSink& messages,
                   QWidget* parent = nullptr, const QString& notebookName = {});

    QLineEdit* PasswordEdit() const { return m_password; }

public slots:
    // OK: checks the password and closes or stays open for another try.
    void accept() override;

private:
    PasswordDialogLogic m_logic;
    QLineEdit* m_password;
};

}  // namespace tessely
