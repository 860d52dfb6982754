#pragma once
// The general options: autosave, docking at a screen edge, the global hot key, the notebook
// opened at start-up.

#include <QWidget>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace tessely {

class HotKeyEdit;
class OptionsPageLogic;

class CPgeOptGenral : public QWidget {
    Q_OBJECT
public:
    // dockingNote: why docking cannot be offered here; empty when it can.
    CPgeOptGenral(OptionsPageLogic& logic, const QString& dockingNote, QWidget* parent = nullptr);

    void Load();
    void Store();

    QCheckBox* AutosaveBox() const { return m_autosave; }
    QSpinBox* IntervalField() const { return m_interval; }
    QCheckBox* DockBox() const { return m_dock; }
    QCheckBox* SnapBox() const { return m_snap; }
    QCheckBox* SlideAwayBox() const { return m_slideAway; }
    QCheckBox* HotKeyBox() const { return m_hotKeyEnabled; }
    HotKeyEdit* HotKeyField() const { return m_hotKey; }
    QCheckBox* OpenLastBox() const { return m_openLast; }

signals:
    void modified();

private:
    void UpdateEnabling();

    OptionsPageLogic& m_logic;
    bool m_dockingOffered;
    QCheckBox* m_autosave;
    QSpinBox* m_interval;
    QCheckBox* m_dock;
    QCheckBox* m_snap;
    QCheckBox* m_slideAway;
    QCheckBox* m_hotKeyEnabled;
    HotKeyEdit* m_hotKey;
    QCheckBox* m_openLast;
};

}  // namespace tessely
