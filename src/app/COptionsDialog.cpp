/*
 * Hosts three option pages on tabs, all editing one OptionsPageLogic built from the current
 * options. Any page's modified signal enables Apply. Apply and OK both run Apply(), which stores
 * each page into the logic and checks it. Only when the check passes does it write the slide-away
 * value to the settings store, fold the logic into a copy of the options record, install that copy
 * and save it. OK closes the dialog only after a successful Apply; Cancel closes without applying
 * pending changes.
 */
#include "app/COptionsDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/COptEditPage.h"
#include "app/CPgeOptDwn.h"
#include "app/CPgeOptGenral.h"
#include "app/HelpPages.h"
#include "app/HotKeyEdit.h"
#include "views/AppSettings.h"
#include "views/QtMessageSink.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextCaption = 33073;
constexpr int kTextGeneral = 33410;
constexpr int kTextEdit = 33422;
constexpr int kTextDownload = 33430;
constexpr int kTextDockingUnavailable = 33421;
constexpr int kMsgBadHotKey = 33030;
constexpr int kMsgNotSaved = 33438;
}  // namespace

COptionsDialog::COptionsDialog(AppSettings& settings, MessageSink* messages, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_messages(messages), m_logic(settings.Options()) {
    setWindowTitle(UiText(kTextCaption));
    // Slide-away is not part of the options record: it is read from the settings store, true when
    // absent, and written back in Apply.
    m_logic.m_slideAway = settings.Store().value(QString::fromLatin1(kSlideAwayKey), true).toBool();
    m_pages = new QTabWidget(this);
    m_general = new CPgeOptGenral(m_logic, DockingUnavailableNote(), m_pages);
    m_edit = new COptEditPage(m_logic, m_pages);
    m_download = new CPgeOptDwn(m_logic, m_pages);
    m_pages->addTab(m_general, UiText(kTextGeneral));
    m_pages->addTab(m_edit, UiText(kTextEdit));
    m_pages->addTab(m_download, UiText(kTextDownload));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply | QDialogButtonBox::Help,
                                     this);
    QPushButton* apply = m_buttons->button(QDialogButtonBox::Apply);
    // Apply starts disabled and any page's modified signal enables it; a successful Apply disables
    // it again, while a failed one leaves it on.
    apply->setEnabled(false);
    connect(m_general, &CPgeOptGenral::modified, this, [apply] { apply->setEnabled(true); });
    connect(m_edit, &COptEditPage::modified, this, [apply] { apply->setEnabled(true); });
    connect(m_download, &CPgeOptDwn::modified, this, [apply] { apply->setEnabled(true); });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &COptionsDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &COptionsDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this, apply] {
        if (Apply()) apply->setEnabled(false);
    });
    connect(m_buttons, &QDialogButtonBox::helpRequested, this,
            [this] { OpenHelp(help::kOptions, this); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_buttons);
}

COptionsDialog::~COptionsDialog() = default;

QString COptionsDialog::DockingUnavailableNote() {
    // A note is returned only on Wayland platforms; everywhere else the result is empty.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return UiText(kTextDockingUnavailable);
    return {};
}

MessageSink& COptionsDialog::Messages() {
    if (m_messages) return *m_messages;
    // Without a sink from the caller, one parented to the dialog is made on first use and kept.
    if (!m_ownMessages) m_ownMessages = std::make_unique<QtMessageSink>(this);
    return *m_ownMessages;
}

bool COptionsDialog::Apply() {
    // All three pages store first, so Check sees every page's values together.
    m_general->Store();
    m_edit->Store();
    m_download->Store();
    switch (m_logic.Check()) {
        case OptionsPageLogic::Problem::None: break;
        case OptionsPageLogic::Problem::HotKeyNotUsable:
            // An unusable hot key brings its page forward and focuses its field before the
            // message, and nothing is applied.
            m_pages->setCurrentWidget(m_general);
            m_general->HotKeyField()->setFocus();
            Messages().ShowMessage(kMsgBadHotKey, MessageButtons::Ok, {});
            return false;
        default:
            // The fields keep their bounds themselves; a value outside them can only come
            // from a hand-edited file, and the fields have already brought it inside.
            return false;
    }
    QSettings& store = m_settings.Store();
    const QString slideAwayKey = QString::fromLatin1(kSlideAwayKey);
    // Compared before the value is overwritten, so the decision below knows whether slide-away
    // really changed.
    const bool slideAwayChanged = store.value(slideAwayKey, true).toBool() != m_logic.m_slideAway;
    store.setValue(slideAwayKey, m_logic.m_slideAway);
    CAppOption next = m_settings.Options();
    m_logic.ApplyTo(next);
    // Computed before SetOptions, while Options() still returns the old record.
    const bool dockingInRecordChanged =
        next.m_dockAtScreenEdge != m_settings.Options().m_dockAtScreenEdge ||
        next.m_snapToCorner != m_settings.Options().m_snapToCorner;
    m_settings.SetOptions(next);
    // The new values are in force already; a file that cannot be written loses nothing now.
    std::string error;
    if (!m_settings.Save(error)) Messages().ShowMessage(kMsgNotSaved, MessageButtons::Ok, {error});
    // Hot-key listeners have the new key; a later Apply re-applies only a new change.
    m_logic.m_hotKeyChanged = false;
    // Slide-away lives in the store, not the record: docking hears of it as a docking change.
    if (slideAwayChanged && !dockingInRecordChanged)
        emit m_settings.changed(AppSettings::Key::Docking);
    return true;
}

void COptionsDialog::accept() {
    // OK keeps the dialog open when Apply fails, for example on an unusable hot key.
    if (Apply()) QDialog::accept();
}

void COptionsDialog::keyPressEvent(QKeyEvent* event) {
    // F1 opens the options help page and is not passed on to QDialog.
    if (event->key() == Qt::Key_F1) {
        OpenHelp(help::kOptions, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tessely
