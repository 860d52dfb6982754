/*
 * Builds the download page over the shared OptionsPageLogic: Load copies the logic's values into
 * the widgets, and Store copies them back. Every edit emits modified, but only the capture and
 * proxy boxes also run Store at once; the proxy box then re-enables the user and password fields
 * from the logic's Enabled(). Load remembers the user name and password as shown, so Store writes
 * them back only when the text really changed.
 */
#include "app/CPgeOptDwn.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/OptionsPageLogic.h"
#include "views/UiText.h"

namespace tessely {

namespace {
// Text ids passed to UiText for the page's labels.
constexpr int kTextCapture = 33431;
constexpr int kTextImports = 33432;
constexpr int kTextAttempts = 33433;
constexpr int kTextRetry = 33434;
constexpr int kTextProxy = 33435;
constexpr int kTextUser = 33436;
constexpr int kTextPassword = 33437;
}  // namespace

CPgeOptDwn::CPgeOptDwn(OptionsPageLogic& logic, QWidget* parent) : QWidget(parent), m_logic(logic) {
    auto* layout = new QVBoxLayout(this);
    m_capture = new QCheckBox(UiText(kTextCapture), this);
    layout->addWidget(m_capture);
    auto* numbers = new QFormLayout;
    m_imports = new QSpinBox(this);
    // The spin boxes' ranges come from OptionsPageLogic, so a user can never enter a value the
    // logic would refuse.
    m_imports->setRange(OptionsPageLogic::kMinImports, OptionsPageLogic::kMaxImports);
    m_attempts = new QSpinBox(this);
    m_attempts->setRange(OptionsPageLogic::kMinAttempts, OptionsPageLogic::kMaxAttempts);
    numbers->addRow(UiText(kTextImports), m_imports);
    numbers->addRow(UiText(kTextAttempts), m_attempts);
    layout->addLayout(numbers);
    m_retry = new QCheckBox(UiText(kTextRetry), this);
    layout->addWidget(m_retry);

    m_proxy = new QCheckBox(UiText(kTextProxy), this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    auto* proxy = new QFormLayout;
    // Indents the proxy fields 20 pixels so they read as belonging to the proxy box above them.
    proxy->setContentsMargins(20, 0, 0, 0);
    proxy->addRow(UiText(kTextUser), m_user);
    proxy->addRow(UiText(kTextPassword), m_password);
    layout->addSpacing(8);
    layout->addWidget(m_proxy);
    layout->addLayout(proxy);
    layout->addStretch(1);

    // Load runs before any connection is made, so filling the fields here emits no modified
    // signal.
    Load();
    auto modifiedOnly = [this] { emit modified(); };
    // Stores the whole page into the logic, not only this box.
    connect(m_capture, &QCheckBox::clicked, this, [this] {
        Store();
        emit modified();
    });
    connect(m_retry, &QCheckBox::clicked, this, modifiedOnly);
    connect(m_imports, &QSpinBox::valueChanged, this, modifiedOnly);
    connect(m_attempts, &QSpinBox::valueChanged, this, modifiedOnly);
    connect(m_user, &QLineEdit::textEdited, this, modifiedOnly);
    connect(m_password, &QLineEdit::textEdited, this, modifiedOnly);
    // Store must come before UpdateEnabling, which reads the proxy state from the logic rather
    // than from the box; otherwise the fields would follow the old value.
    connect(m_proxy, &QCheckBox::clicked, this, [this] {
        Store();
        UpdateEnabling();
        emit modified();
    });
}

void CPgeOptDwn::Load() {
    m_capture->setChecked(m_logic.m_captureResources);
    // A hand-edited file may hold a number outside the bounds: the field shows the nearest
    // allowed one, which OK then stores.
    m_imports->setValue(m_logic.m_maxImports);
    m_attempts->setValue(m_logic.m_attempts);
    m_retry->setChecked(m_logic.m_retryWithoutLimit);
    m_proxy->setChecked(m_logic.m_proxyAuthentication);
    m_user->setText(QString::fromStdString(m_logic.m_proxyUserName));
    m_password->setText(QString::fromStdString(m_logic.m_proxyPassword));
    // Kept after the round trip through QString, so Store compares like with like.
    m_loadedUser = m_user->text();
    m_loadedPassword = m_password->text();
    UpdateEnabling();
}

void CPgeOptDwn::Store() {
    m_logic.m_captureResources = m_capture->isChecked();
    m_logic.m_maxImports = m_imports->value();
    m_logic.m_attempts = m_attempts->value();
    m_logic.m_retryWithoutLimit = m_retry->isChecked();
    m_logic.m_proxyAuthentication = m_proxy->isChecked();
    // Names from an old file may not be UTF-8: unless edited, their bytes stay as they were.
    if (m_user->text() != m_loadedUser) m_logic.m_proxyUserName = m_user->text().toStdString();
    if (m_password->text() != m_loadedPassword)
        m_logic.m_proxyPassword = m_password->text().toStdString();
}

void CPgeOptDwn::UpdateEnabling() {
    // Read from the logic, so it is only current after Load or Store has run.
    const bool on = m_logic.Enabled().proxy;
    m_user->setEnabled(on);
    m_password->setEnabled(on);
}

}  // namespace tessely
