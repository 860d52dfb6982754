#pragma once
// The note options: what the editor shows, pop-up blocking, and whether a selected note opens
// in the editor or for viewing.

#include <QWidget>

class QCheckBox;
class QRadioButton;

namespace tessely {

class OptionsPageLogic;

class COptEditPage : public QWidget {
    Q_OBJECT
public:
    explicit COptEditPage(OptionsPageLogic& logic, QWidget* parent = nullptr);

    void Load();
    void Store();

    QRadioButton* EditorButton() const { return m_inEditor; }
    QRadioButton* ViewingButton() const { return m_forViewing; }
    QCheckBox* PopupBox() const { return m_popups; }

signals:
    void modified();

private:
    OptionsPageLogic& m_logic;
    QCheckBox* m_details;
    QCheckBox* m_borders;
    QCheckBox* m_popups;
    QCheckBox* m_extra;
    QRadioButton* m_inEditor;
    QRadioButton* m_forViewing;
};

}  // namespace tessely
