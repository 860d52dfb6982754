#pragma once
// The insert-table dialog: rows and columns (1 to 100), table and cell attributes and a
// caption.

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace tessely {

class TableDialog : public QDialog {
    Q_OBJECT
public:
    struct Values {
        int rows = 2;
        int columns = 2;
        QString tableAttributes = QStringLiteral("BORDER=1 BGCOLOR=black");
        QString cellAttributes = QStringLiteral("BGCOLOR=white");
        QString caption = QStringLiteral("Here's A Table");
    };

    explicit TableDialog(QWidget* parent = nullptr);
    Values Chosen() const;
    void Set(const Values& values);

private:
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_columns = nullptr;
    QLineEdit* m_tableAttributes = nullptr;
    QLineEdit* m_cellAttributes = nullptr;
    QLineEdit* m_caption = nullptr;
};

}  // namespace tessely
