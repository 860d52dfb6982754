/*
 * Edits the two quick-import options, link only and import later. The check boxes start from the
 * stored options, and only OK writes them back through AppSettings::Change, so Cancel leaves the
 * options unchanged.
 */
#include "app/QuickImportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "model/CAppOption.h"
#include "views/AppSettings.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextTitle = 33140;
constexpr int kTextLinkOnly = 33340;
constexpr int kTextLater = 33357;
constexpr int kTextExplain = 33358;
}  // namespace

QuickImportDialog::QuickImportDialog(AppSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    // The '&' shortcut markers in the text are removed, since a window title does not show them.
    setWindowTitle(UiText(kTextTitle).remove(QLatin1Char('&')));
    auto* layout = new QVBoxLayout(this);
    auto* explain = new QLabel(UiText(kTextExplain), this);
    explain->setWordWrap(true);
    layout->addWidget(explain);
    m_linkOnly = new QCheckBox(UiText(kTextLinkOnly), this);
    m_later = new QCheckBox(UiText(kTextLater), this);
    m_linkOnly->setChecked(settings.Options().m_quickImportLinkOnly);
    m_later->setChecked(settings.Options().m_quickImportLater);
    layout->addWidget(m_linkOnly);
    layout->addWidget(m_later);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    // The width is fixed at 420 and the height comes from the layout's size hint, so the wrapped
    // explanation fits.
    resize(420, sizeHint().height());
}

void QuickImportDialog::accept() {
    // The settings are changed before QDialog::accept, so a caller whose exec returns Accepted
    // already sees the new options.
    const bool linkOnly = m_linkOnly->isChecked();
    const bool later = m_later->isChecked();
    m_settings.Change([&](CAppOption& o) {
        o.m_quickImportLinkOnly = linkOnly;
        o.m_quickImportLater = later;
    });
    QDialog::accept();
}

}  // namespace tessely
