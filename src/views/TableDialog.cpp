/*
 * Builds the insert-table dialog as a form of two spin boxes and three line edits with OK and
 * Cancel, and moves a Values record in and out of those widgets. Set fills the widgets and Chosen
 * reads them back, so the widgets are the dialog's only state. The constructor ends by calling Set
 * with a default Values, so a new dialog starts on the struct's defaults.
 */
#include "views/TableDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "views/EditorValues.h"
#include "views/UiText.h"

namespace tessely {

namespace {
// Indexes of language texts handed to UiText for the window title and the form's labels.
constexpr int kTextTitle = 151;
constexpr int kTextRows = 33311;
constexpr int kTextColumns = 33312;
constexpr int kTextTableAttributes = 33313;
constexpr int kTextCellAttributes = 33314;
constexpr int kTextCaption = 33315;
}  // namespace

TableDialog::TableDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(UiText(kTextTitle));
    // Both spin boxes share the range kMinTableSize to kMaxTableSize, so QSpinBox::setValue in Set
    // clamps any count outside it.
    auto spin = [this] {
        auto* box = new QSpinBox(this);
        box->setRange(kMinTableSize, kMaxTableSize);
        return box;
    };
    m_rows = spin();
    m_columns = spin();
    m_tableAttributes = new QLineEdit(this);
    m_cellAttributes = new QLineEdit(this);
    m_caption = new QLineEdit(this);
    // All three text fields get a minimum width of 240 pixels.
    for (QLineEdit* edit : {m_tableAttributes, m_cellAttributes, m_caption})
        edit->setMinimumWidth(240);
    auto* form = new QFormLayout(this);
    form->addRow(UiText(kTextRows), m_rows);
    form->addRow(UiText(kTextColumns), m_columns);
    form->addRow(UiText(kTextTableAttributes), m_tableAttributes);
    form->addRow(UiText(kTextCellAttributes), m_cellAttributes);
    form->addRow(UiText(kTextCaption), m_caption);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Without this call a new dialog would show the spin boxes' minimum and empty texts, not the 2
    // by 2 table with attributes and caption from Values.
    Set(Values{});
}

// Reads the widgets as they are at the time of the call, so it reflects what the user entered once
// exec() has returned.
TableDialog::Values TableDialog::Chosen() const {
    Values v;
    v.rows = m_rows->value();
    v.columns = m_columns->value();
    v.tableAttributes = m_tableAttributes->text();
    v.cellAttributes = m_cellAttributes->text();
    v.caption = m_caption->text();
    return v;
}

void TableDialog::Set(const Values& values) {
    m_rows->setValue(values.rows);
    m_columns->setValue(values.columns);
    m_tableAttributes->setText(values.tableAttributes);
    m_cellAttributes->setText(values.cellAttributes);
    m_caption->setText(values.caption);
}

}  // namespace tessely
