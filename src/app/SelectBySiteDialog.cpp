/*
 * Lists each distinct site of the given rows once, in the order first seen, with an all-sites box
 * and a filter field. Ticks then maps the choices back onto the rows, one bool per row in their
 * order.
 */
#include "app/SelectBySiteDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <set>

#include "content/ImportRequests.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextTitle = 33354;
constexpr int kTextAllSites = 33355;
constexpr int kTextFilter = 33356;
}  // namespace

SelectBySiteDialog::SelectBySiteDialog(std::vector<Row> rows, QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows)) {
    setWindowTitle(UiText(kTextTitle));
    auto* layout = new QVBoxLayout(this);
    m_all = new QCheckBox(UiText(kTextAllSites), this);
    layout->addWidget(m_all);
    m_sites = new QListWidget(this);
    // A site is listed only once: insert fails for a site already seen, and that row adds no item.
    std::set<std::string> seen;
    for (const Row& row : m_rows) {
        const std::string site = SiteOf(row.location);
        if (!seen.insert(site).second) continue;
        auto* item = new QListWidgetItem(QString::fromStdString(site), m_sites);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(m_sites, 1);
    // The all-sites box checks every item and disables the list; clearing the box unchecks them
    // all, so ticks set one by one before are lost.
    connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
        for (int i = 0; i < m_sites->count(); ++i)
            m_sites->item(i)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
        m_sites->setEnabled(!all);
    });
    auto* label = new QLabel(UiText(kTextFilter), this);
    m_filter = new QLineEdit(this);
    label->setBuddy(m_filter);
    layout->addWidget(label);
    layout->addWidget(m_filter);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    resize(480, 360);
}

std::vector<bool> SelectBySiteDialog::Ticks() const {
    std::set<std::string> chosen;
    for (int i = 0; i < m_sites->count(); ++i) {
        // With all-sites on, every listed site counts whatever its own check state.
        if (m_all->isChecked() || m_sites->item(i)->checkState() == Qt::Checked)
            chosen.insert(m_sites->item(i)->text().toStdString());
    }
    const std::string filter = m_filter->text().toStdString();
    std::vector<bool> ticks;
    for (const Row& row : m_rows) {
        // A row is ticked only when its site was chosen and MatchesFilter accepts its title and
        // location against the filter text.
        ticks.push_back(chosen.count(SiteOf(row.location)) != 0 &&
                        MatchesFilter(row.title, row.location, filter));
    }
    return ticks;
}

}  // namespace tessely
