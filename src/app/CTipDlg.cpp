/*
 * Shows one tip at a time from a tips file, continuing from a position kept in the settings store.
 * The constructor opens the file and reads the stored position, resetting it to the start when the
 * file's modification stamp differs from the stored one, then shows the next tip. Accepting stores
 * the show-at-startup box. The destructor stores the reader's position, so the next opening
 * continues after the last tip shown.
 */
#include "app/CTipDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

#include "app/HelpPages.h"
#include "platform/ResourcePaths.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextHeading = 108;
constexpr int kTextNoTipsFile = 109;
constexpr int kTextTitle = 33439;
constexpr int kTextShowAtStartup = 33440;
constexpr int kTextNextTip = 33441;
constexpr int kTextNoTips = 33442;
}  // namespace

QString CTipDlg::TipsFilePath() {
    const QString folder =
        QString::fromStdString(ResourcePaths::ResourceFolder()) + QStringLiteral("/Tips/");
    const QString translated = folder + QStringLiteral("tipsRes.txt");
    // The file named tipsRes.txt is used when present, and tipsEng.txt otherwise.
    return QFileInfo::exists(translated) ? translated : folder + QStringLiteral("tipsEng.txt");
}

bool CTipDlg::ShowAtStartup(QSettings& store) {
    // A stored 0 or a missing key means show; accept stores 1 when the box is unticked.
    return store.value(QString::fromLatin1(kStartUpKey), 0).toInt() == 0;
}

CTipDlg::CTipDlg(QSettings& store, const QString& tipsPath, QWidget* parent)
    : QDialog(parent), m_store(store) {
    setWindowTitle(UiText(kTextTitle));
    // The heading and the tip stand on white, as a page would.
    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);
    auto* icon = new QLabel(panel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* heading = new QLabel(UiText(kTextHeading), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    m_tip = new QLabel(panel);
    m_tip->setWordWrap(true);
    // Plain text, so any markup in a tip is shown as written.
    m_tip->setTextFormat(Qt::PlainText);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tip->setMinimumSize(380, 110);
    m_tip->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* headRow = new QHBoxLayout;
    headRow->addWidget(icon);
    headRow->addWidget(heading, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(headRow);
    panelLayout->addWidget(m_tip, 1);

    m_startup = new QCheckBox(UiText(kTextShowAtStartup), this);
    m_startup->setChecked(ShowAtStartup(store));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_next = buttons->addButton(UiText(kTextNextTip), QDialogButtonBox::ActionRole);
    connect(m_next, &QPushButton::clicked, this, &CTipDlg::ShowNextTip);
    // Closing with the button keeps the box's choice, as OK would.
    connect(buttons, &QDialogButtonBox::rejected, this, &CTipDlg::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_startup, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(bottom);

    // When the file cannot be opened, no position is read and Next is disabled. The reader stays
    // closed, so the destructor stores nothing.
    if (!m_reader.Open(tipsPath.toStdString())) {
        m_tip->setText(UiText(kTextNoTipsFile));
        m_next->setEnabled(false);
        return;
    }
    const QString stamp =
        QString::fromStdString(TipReader::ModificationStamp(tipsPath.toStdString()));
    std::int64_t position = m_store.value(QString::fromLatin1(kFilePosKey), 0).toLongLong();
    // A stamp that differs from the stored one resets the position, and the new stamp is kept for
    // the next opening.
    if (stamp != m_store.value(QString::fromLatin1(kTimeStampKey)).toString()) {
        // The file changed since the position was stored: start again at its first tip.
        m_store.setValue(QString::fromLatin1(kTimeStampKey), stamp);
        position = 0;
    }
    m_reader.SeekTo(position);
    ShowNextTip();
}

CTipDlg::~CTipDlg() {
    if (m_reader.IsOpen()) {
        // The position is after the last tip shown, so the next opening continues with the
        // following tip.
        m_store.setValue(QString::fromLatin1(kFilePosKey),
                         static_cast<qlonglong>(m_reader.Position()));
        m_store.sync();
    }
}

QString CTipDlg::TipText() const { return m_tip->text(); }

void CTipDlg::ShowNextTip() {
    const std::optional<std::string> tip = m_reader.NextTip();
    // At the end of the file the tips do not wrap around; Next is disabled and a no-more-tips text
    // is shown.
    if (!tip) {
        m_tip->setText(UiText(kTextNoTips));
        m_next->setEnabled(false);
        return;
    }
    m_tip->setText(QString::fromUtf8(tip->data(), static_cast<qsizetype>(tip->size())));
}

void CTipDlg::accept() {
    m_store.setValue(QString::fromLatin1(kStartUpKey), m_startup->isChecked() ? 0 : 1);
    m_store.sync();
    QDialog::accept();
}

void CTipDlg::keyPressEvent(QKeyEvent* event) {
    // F1 opens the help page and consumes the key; every other key goes to QDialog's handling.
    if (event->key() == Qt::Key_F1) {
        OpenHelpPage(this, QString::fromLatin1(kHelpPage));
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tessely
