#pragma once
// Ticks the import dialog's rows by their site (the address up to its last "/") and,
// optionally, by a text their title or address must hold.

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace tessely {

class SelectBySiteDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        std::string title;
        std::string location;
    };
    SelectBySiteDialog(std::vector<Row> rows, QWidget* parent = nullptr);

    QListWidget* Sites() const { return m_sites; }
    QCheckBox* AllSites() const { return m_all; }
    QLineEdit* Filter() const { return m_filter; }
    // One tick per row given: its site is chosen and it matches the filter.
    std::vector<bool> Ticks() const;

private:
    std::vector<Row> m_rows;
    QListWidget* m_sites = nullptr;
    QCheckBox* m_all = nullptr;
    QLineEdit* m_filter = nullptr;
};

}  // namespace tessely
