/*
 * Builds the general page over the shared OptionsPageLogic, with Load filling the widgets from the
 * logic and Store copying them back. Most boxes store, renew enabling from the logic's Enabled()
 * and emit modified on each click. The dock box also lets SetDock adjust the snap value. The hot
 * key field offers each key to the logic, which decides whether to take it. When docking is
 * unavailable, a note explains why and the dock box can only be unticked.
 */
#include "app/CPgeOptGenral.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/HotKeyEdit.h"
#include "model/OptionsPageLogic.h"
#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextAutosave = 33411;
constexpr int kTextInterval = 33412;
constexpr int kTextIntervalOff = 33413;
constexpr int kTextDock = 33414;
constexpr int kTextSnap = 33415;
constexpr int kTextSlideAway = 33416;
constexpr int kTextHotKeyEnabled = 33417;
constexpr int kTextHotKey = 33418;
constexpr int kTextHotKeyHint = 33419;
constexpr int kTextOpenLast = 33420;
}  // namespace

CPgeOptGenral::CPgeOptGenral(OptionsPageLogic& logic, const QString& dockingNote, QWidget* parent)
    : QWidget(parent), m_logic(logic), m_dockingOffered(dockingNote.isEmpty()) {
    auto* layout = new QVBoxLayout(this);
    m_autosave = new QCheckBox(UiText(kTextAutosave), this);
    m_interval = new QSpinBox(this);
    // The lowest value, 0, shows the special text instead of a number.
    m_interval->setRange(0, OptionsPageLogic::kMaxIntervalMinutes);
    m_interval->setSpecialValueText(UiText(kTextIntervalOff));
    auto* intervalRow = new QFormLayout;
    intervalRow->setContentsMargins(20, 0, 0, 0);
    intervalRow->addRow(UiText(kTextInterval), m_interval);
    layout->addWidget(m_autosave);
    layout->addLayout(intervalRow);

    m_dock = new QCheckBox(UiText(kTextDock), this);
    m_snap = new QCheckBox(UiText(kTextSnap), this);
    m_slideAway = new QCheckBox(UiText(kTextSlideAway), this);
    layout->addSpacing(8);
    layout->addWidget(m_dock);
    // Snap and slide-away each get their own row, indented under the dock box.
    for (QCheckBox* box : {m_snap, m_slideAway}) {
        auto* row = new QVBoxLayout;
        row->setContentsMargins(20, 0, 0, 0);
        row->addWidget(box);
        layout->addLayout(row);
    }
    // The note is added only where docking is not offered; its object name lets it be found by
    // name.
    if (!m_dockingOffered) {
        auto* note = new QLabel(dockingNote, this);
        note->setWordWrap(true);
        note->setObjectName(QStringLiteral("dockingNote"));
        layout->addWidget(note);
    }

    m_hotKeyEnabled = new QCheckBox(UiText(kTextHotKeyEnabled), this);
    m_hotKey = new HotKeyEdit(this);
    auto* hotKeyRow = new QFormLayout;
    hotKeyRow->setContentsMargins(20, 0, 0, 0);
    hotKeyRow->addRow(UiText(kTextHotKey), m_hotKey);
    auto* hint = new QLabel(UiText(kTextHotKeyHint), this);
    hint->setWordWrap(true);
    // An empty label puts the hint under the hot key field, in the field column.
    hotKeyRow->addRow(QString(), hint);
    layout->addSpacing(8);
    layout->addWidget(m_hotKeyEnabled);
    layout->addLayout(hotKeyRow);

    m_openLast = new QCheckBox(UiText(kTextOpenLast), this);
    layout->addSpacing(8);
    layout->addWidget(m_openLast);
    layout->addStretch(1);

    // Load runs before the connections, so filling the widgets emits no modified signal.
    Load();
    auto takeAndRenew = [this] {
        Store();
        UpdateEnabling();
        emit modified();
    };
    connect(m_autosave, &QCheckBox::clicked, this, takeAndRenew);
    connect(m_snap, &QCheckBox::clicked, this, takeAndRenew);
    connect(m_slideAway, &QCheckBox::clicked, this, takeAndRenew);
    // The open-last box and the interval change no enabling, so they only emit modified; their
    // values reach the logic when Store next runs.
    connect(m_openLast, &QCheckBox::clicked, this, [this] { emit modified(); });
    connect(m_hotKeyEnabled, &QCheckBox::clicked, this, takeAndRenew);
    // Store runs first so SetDock works on the page's current values. The snap box is then set
    // from the logic so that a later Store does not undo what SetDock decided.
    connect(m_dock, &QCheckBox::clicked, this, [this](bool on) {
        Store();
        m_logic.SetDock(on);
        m_snap->setChecked(m_logic.m_snap);
        UpdateEnabling();
        emit modified();
    });
    connect(m_interval, &QSpinBox::valueChanged, this, [this] { emit modified(); });
    connect(m_hotKey, &HotKeyEdit::keyOffered, this,
            [this](bool ctrl, bool shift, bool alt, std::int32_t keyCode) {
                // The field's text is renewed only when the logic takes the key; a refused key
                // leaves the old text shown, but modified is emitted either way.
                if (m_logic.OfferHotKey(ctrl, shift, alt, keyCode)) {
                    m_hotKey->setText(QString::fromStdString(m_logic.m_hotKey.HotKeyText()));
                }
                emit modified();
            });
}

void CPgeOptGenral::Load() {
    m_autosave->setChecked(m_logic.m_autosave);
    m_interval->setValue(m_logic.m_intervalMinutes);
    m_dock->setChecked(m_logic.m_dock);
    m_snap->setChecked(m_logic.m_snap);
    m_slideAway->setChecked(m_logic.m_slideAway);
    m_hotKeyEnabled->setChecked(m_logic.m_hotKeyEnabled);
    m_hotKey->setText(QString::fromStdString(m_logic.m_hotKey.HotKeyText()));
    m_openLast->setChecked(m_logic.m_openLast);
    UpdateEnabling();
}

void CPgeOptGenral::Store() {
    m_logic.m_autosave = m_autosave->isChecked();
    m_logic.m_intervalMinutes = m_interval->value();
    m_logic.m_dock = m_dock->isChecked();
    m_logic.m_snap = m_snap->isChecked();
    m_logic.m_slideAway = m_slideAway->isChecked();
    m_logic.m_hotKeyEnabled = m_hotKeyEnabled->isChecked();
    m_logic.m_openLast = m_openLast->isChecked();
}

void CPgeOptGenral::UpdateEnabling() {
    const OptionsPageLogic::Enabling on = m_logic.Enabled();
    m_interval->setEnabled(on.interval);
    m_hotKey->setEnabled(on.hotKey);
    // Where docking cannot work, the box stays as stored but cannot be ticked.
    m_dock->setEnabled(m_dockingOffered || m_logic.m_dock);
    m_snap->setEnabled(on.snap);
    m_slideAway->setEnabled(on.snap);
}

}  // namespace tessely
