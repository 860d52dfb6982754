#pragma once
// Asks for a web address to import, with values that each replace the address's "*" so
// that one address can stand for a numbered series of pages. Both texts are remembered
// until the application ends.

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;

namespace tessely {

class AddAddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddAddressDialog(QWidget* parent = nullptr);

    QLineEdit* AddressEdit() const { return m_address; }
    QLineEdit* ValuesEdit() const { return m_values; }
    // The addresses the texts stand for (after OK).
    std::vector<std::string> Addresses() const;

    void accept() override;

private:
    QLineEdit* m_address = nullptr;
    QLineEdit* m_values = nullptr;
};

}  // namespace tessely
