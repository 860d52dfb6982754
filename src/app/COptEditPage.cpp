/*
 * A page of four checkboxes and two radio buttons bound to a shared OptionsPageLogic: Load copies
 * the logic's fields into the controls and Store copies them back. Checkbox clicks store at once
 * and emit modified; radio clicks only emit modified, so the open-in choice reaches the logic when
 * Store is next called, as the dialog's Apply does.
 */
#include "app/COptEditPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/OptionsPageLogic.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextDetails = 33423;
constexpr int kTextBorders = 33424;
constexpr int kTextPopups = 33425;
constexpr int kTextExtra = 33426;
constexpr int kTextOpensIn = 33427;
constexpr int kTextInEditor = 33428;
constexpr int kTextForViewing = 33429;
}  // namespace

COptEditPage::COptEditPage(OptionsPageLogic& logic, QWidget* parent)
    : QWidget(parent), m_logic(logic) {
    auto* layout = new QVBoxLayout(this);
    m_details = new QCheckBox(UiText(kTextDetails), this);
    m_borders = new QCheckBox(UiText(kTextBorders), this);
    m_popups = new QCheckBox(UiText(kTextPopups), this);
    m_extra = new QCheckBox(UiText(kTextExtra), this);
    // Each checkbox click writes all of the page's values, not just that box's, and then signals
    // the change.
    for (QCheckBox* box : {m_details, m_borders, m_popups, m_extra}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] {
            Store();
            emit modified();
        });
    }
    auto* group = new QGroupBox(UiText(kTextOpensIn), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_inEditor = new QRadioButton(UiText(kTextInEditor), group);
    m_forViewing = new QRadioButton(UiText(kTextForViewing), group);
    groupLayout->addWidget(m_inEditor);
    groupLayout->addWidget(m_forViewing);
    // Both buttons share one group box as parent, so Qt's auto-exclusivity keeps one of them
    // checked.
    for (QRadioButton* button : {m_inEditor, m_forViewing}) {
        connect(button, &QRadioButton::clicked, this, [this] { emit modified(); });
    }
    layout->addSpacing(8);
    layout->addWidget(group);
    layout->addStretch(1);
    // The controls start from the logic's current values.
    Load();
}

void COptEditPage::Load() {
    m_details->setChecked(m_logic.m_showDetails);
    m_borders->setChecked(m_logic.m_showBorders);
    m_popups->setChecked(m_logic.m_popupBlocking);
    m_extra->setChecked(m_logic.m_editPageOption);
    // Set as opposites so exactly one button reflects m_openForViewing.
    m_inEditor->setChecked(!m_logic.m_openForViewing);
    m_forViewing->setChecked(m_logic.m_openForViewing);
}

void COptEditPage::Store() {
    m_logic.m_showDetails = m_details->isChecked();
    m_logic.m_showBorders = m_borders->isChecked();
    m_logic.m_popupBlocking = m_popups->isChecked();
    m_logic.m_editPageOption = m_extra->isChecked();
    // Only the viewing button is read; the editor button is its exclusive opposite.
    m_logic.m_openForViewing = m_forViewing->isChecked();
}

}  // namespace tessely
