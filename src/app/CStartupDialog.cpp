/*
 * Lets the user pick how to begin: a new notebook, one from the recent list, a sample, or a file
 * chosen elsewhere. Clicking a choice refills the list with the recent paths or the samples, or
 * empties it for the other two. OK is enabled only when the choice needs no list item or one is
 * selected. The caller reads the result through SelectedChoice, SelectedPath and OpenLastNotebook
 * after exec.
 */
#include "app/CStartupDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextTitle = 130;
// The four choice texts have consecutive ids starting here, so the loop adds the index.
constexpr int kTextFirstChoice = 131;  // the four choices in order
constexpr int kTextOpenLast = 135;
}  // namespace

CStartupDialog::CStartupDialog(const QStringList& recent, const QStringList& samples, bool firstRun,
                               bool openLast, QWidget* parent)
    : QDialog(parent), m_recent(recent), m_samples(samples) {
    setWindowTitle(UiText(kTextTitle));
    auto* layout = new QVBoxLayout(this);
    m_choices = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(UiText(kTextFirstChoice + i), this);
        // Each button's id equals its index, which matches the Choice values 0 to 3; this is what
        // lets SelectedChoice cast checkedId.
        m_choices->addButton(button, i);
        layout->addWidget(button);
    }
    m_list = new QListWidget(this);
    layout->addWidget(m_list);
    m_openLast = new QCheckBox(UiText(kTextOpenLast), this);
    m_openLast->setChecked(openLast);
    layout->addWidget(m_openLast);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_choices, &QButtonGroup::idClicked, this, [this] { Refill(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateEnabling(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        // A double-click accepts only while an item is current.
        if (m_list->currentItem()) accept();
    });

    // A first run opens on the samples; otherwise on the recent list, or on a new notebook when
    // there are no recent files.
    if (firstRun) {
        SetChoice(kSample);
    } else {
        SetChoice(m_recent.isEmpty() ? kNew : kRecent);
    }
}

void CStartupDialog::SetChoice(Choice choice) {
    m_choices->button(choice)->setChecked(true);
    Refill();
}

CStartupDialog::Choice CStartupDialog::SelectedChoice() const {
    return static_cast<Choice>(m_choices->checkedId());
}

QString CStartupDialog::SelectedPath() const {
    Choice choice = SelectedChoice();
    // Empty for the new and other choices, and for a list choice with nothing selected.
    if ((choice != kRecent && choice != kSample) || !m_list->currentItem()) return {};
    return m_list->currentItem()->text();
}

bool CStartupDialog::OpenLastNotebook() const { return m_openLast->isChecked(); }

void CStartupDialog::Refill() {
    m_list->clear();
    Choice choice = SelectedChoice();
    if (choice == kRecent) m_list->addItems(m_recent);
    if (choice == kSample) m_list->addItems(m_samples);
    // Selecting the first row means OK is enabled whenever the list has entries.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    UpdateEnabling();
}

void CStartupDialog::UpdateEnabling() {
    Choice choice = SelectedChoice();
    bool listed = choice == kRecent || choice == kSample;
    m_list->setEnabled(listed);
    // Example: the sample choice with no sample files leaves the list empty, so OK stays disabled.
    m_ok->setEnabled(!listed || m_list->currentItem() != nullptr);
}

}  // namespace tessely
