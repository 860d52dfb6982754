/*
 * Asks for an address with substitution values and checks every address they expand to before the
 * dialog may close. accept expands both texts through ExpandAddress, refuses with a message at the
 * first address CheckTypedAddress rejects, and only when all pass stores both texts for the next
 * dialog; Addresses expands them again afterwards and keeps the checked form of each. The
 * remembered texts are function-local statics shared by every dialog in the process.
 */
#include "app/AddAddressDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "content/ImportRequests.h"
#include "views/QtMessageSink.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextTitle = 33351;
constexpr int kTextAddress = 33352;
constexpr int kTextValues = 33353;
// "%s is not a web address (http:// or https://) or a file."
constexpr int kMsgNoAddress = 33277;

QString& LastAddress() {
    // Starts with the scheme already typed; later replaced by the last accepted address, trimmed.
    static QString address = QStringLiteral("http://");
    return address;
}
QString& LastValues() {
    static QString values;
    return values;
}
}  // namespace

AddAddressDialog::AddAddressDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(UiText(kTextTitle));
    auto* layout = new QVBoxLayout(this);
    m_address = new QLineEdit(LastAddress(), this);
    m_values = new QLineEdit(LastValues(), this);
    auto* addressLabel = new QLabel(UiText(kTextAddress), this);
    addressLabel->setBuddy(m_address);
    auto* valuesLabel = new QLabel(UiText(kTextValues), this);
    valuesLabel->setBuddy(m_values);
    layout->addWidget(addressLabel);
    layout->addWidget(m_address);
    layout->addWidget(valuesLabel);
    layout->addWidget(m_values);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    resize(520, sizeHint().height());
}

void AddAddressDialog::accept() {
    // A blank address neither closes the dialog nor shows a message.
    if (m_address->text().trimmed().isEmpty()) return;
    // Text that is no address stays in the box to be mended, instead of becoming a note
    // that can only fail.
    for (const std::string& address :
         ExpandAddress(m_address->text().trimmed().toStdString(), m_values->text().toStdString())) {
        if (!CheckTypedAddress(address)) {
            // The message names the expanded address that failed, not the typed pattern, so with
            // several values the user sees which one is wrong.
            QtMessageSink(this).ShowMessage(kMsgNoAddress, MessageButtons::Ok, {address});
            m_address->setFocus();
            m_address->selectAll();
            return;
        }
    }
    // Stored only once every address passed, so a refused text is never what the next dialog
    // offers.
    LastAddress() = m_address->text().trimmed();
    LastValues() = m_values->text();
    QDialog::accept();
}

std::vector<std::string> AddAddressDialog::Addresses() const {
    std::vector<std::string> addresses;
    for (const std::string& typed :
         ExpandAddress(m_address->text().trimmed().toStdString(), m_values->text().toStdString())) {
        // What is kept is the value CheckTypedAddress gives back, not the typed text; rejected
        // addresses are left out.
        if (auto address = CheckTypedAddress(typed)) addresses.push_back(*address);
    }
    return addresses;
}

}  // namespace tessely
