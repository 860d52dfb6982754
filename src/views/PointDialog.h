#pragma once
// A horizontal and a vertical distance in pixels: the nudge and the alignment-grid dialogs.

#include <QDialog>
#include <QPoint>

class QSpinBox;

namespace tessely {

class PointDialog : public QDialog {
    Q_OBJECT
public:
    // titleId names the dialog; minimum bounds both values (the grid takes no negatives).
    PointDialog(int titleId, QPoint start, int minimum, QWidget* parent = nullptr);
    QPoint Chosen() const;

private:
    QSpinBox* m_x = nullptr;
    QSpinBox* m_y = nullptr;
};

}  // namespace tessely
