/*
 * Builds the insert-date dialog: one list row per entry of kDatePatterns, each showing the given
 * time written with that pattern, so row i and pattern i always correspond. The row of the stored
 * default pattern starts selected. OK, Cancel and a double-click close the dialog, while the extra
 * button stores the selected pattern as the default through AppSettings and leaves the dialog
 * open. Callers read the choice after exec with SelectedIndex or SelectedPattern.
 */
#include "views/DateTimeDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/AppSettings.h"
#include "views/EditorValues.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextTitle = 187;
constexpr int kTextMakeDefault = 33316;
}  // namespace

DateTimeDialog::DateTimeDialog(AppSettings& settings, const std::tm& now, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(UiText(kTextTitle));
    m_list = new QListWidget(this);
    for (const char* pattern : kDatePatterns)
        m_list->addItem(QString::fromStdString(FormatDate(pattern, now)));
    // DefaultDatePattern returns 0 for a stored format that matches no pattern, so the first row
    // is selected then.
    m_list->setCurrentRow(DefaultDatePattern(m_settings.Options().m_dateFormat));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* makeDefault =
        buttons->addButton(UiText(kTextMakeDefault), QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(340, 420);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An ActionRole button neither accepts nor rejects, so only MakeDefault runs and the dialog
    // stays open.
    connect(makeDefault, &QPushButton::clicked, this, &DateTimeDialog::MakeDefault);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int DateTimeDialog::SelectedIndex() const { return m_list->currentRow(); }

std::string DateTimeDialog::SelectedPattern() const {
    int row = SelectedIndex();
    // With no current row, currentRow is -1 and the result is an empty string, which MakeDefault
    // takes as nothing to store.
    return row >= 0 && row < int(kDatePatterns.size()) ? kDatePatterns[std::size_t(row)]
                                                       : std::string();
}

void DateTimeDialog::MakeDefault() {
    std::string pattern = SelectedPattern();
    if (pattern.empty()) return;
    m_settings.Change([&](CAppOption& options) { options.m_dateFormat = pattern; });
}

}  // namespace tessely
