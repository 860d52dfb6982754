#pragma once
// Picks one note of a notebook from a tree of its categories and notes. Categories are
// filled when first expanded; OK is possible only with a note selected.

#include <QDialog>

class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessely {

class CNote;
class CNoteCata;
class CTesselyDoc;

class NotePickerDialog : public QDialog {
    Q_OBJECT
public:
    NotePickerDialog(CTesselyDoc& doc, QWidget* parent = nullptr);

    CNote* ChosenNote() const { return m_chosen; }
    QTreeWidget* Tree() const { return m_tree; }
    bool OkEnabled() const;

private:
    QTreeWidgetItem* AddCategoryItem(QTreeWidgetItem* parent, CNoteCata* category,
                                     const QString& label);
    void Fill(QTreeWidgetItem* item);
    void OnSelection();

    CTesselyDoc& m_doc;
    QTreeWidget* m_tree = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    CNote* m_chosen = nullptr;
};

}  // namespace tessely
