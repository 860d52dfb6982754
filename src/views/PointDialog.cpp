/*
 * Shows two spin boxes, horizontal and vertical, preset from start and both bounded by minimum and
 * 10000; the standard buttons accept or reject, and Chosen reads the two values back as a point.
 */
#include "views/PointDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include "views/UiText.h"

namespace tessely {

namespace {
constexpr int kTextHorizontal = 33317;
constexpr int kTextVertical = 33318;
constexpr int kMaxDistance = 10000;
}  // namespace

PointDialog::PointDialog(int titleId, QPoint start, int minimum, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(UiText(titleId));
    m_x = new QSpinBox(this);
    m_y = new QSpinBox(this);
    // The range is set before the values: a spin box's default range of 0 to 99 would clamp a
    // start of 150 to 99, while a start below minimum is raised to minimum.
    for (QSpinBox* box : {m_x, m_y}) box->setRange(minimum, kMaxDistance);
    m_x->setValue(start.x());
    m_y->setValue(start.y());
    auto* form = new QFormLayout(this);
    form->addRow(UiText(kTextHorizontal), m_x);
    form->addRow(UiText(kTextVertical), m_y);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QPoint PointDialog::Chosen() const { return {m_x->value(), m_y->value()}; }

}  // namespace tessely
