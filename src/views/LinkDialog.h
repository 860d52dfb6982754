#pragma once
// The hyperlink dialog: an address typed or chosen from the usual prefixes, a local
// file, or another note of the notebook ("tessely:<id> = <title>").

#include <QDialog>

class QComboBox;

namespace tessely {

class CTesselyDoc;

class LinkDialog : public QDialog {
    Q_OBJECT
public:
    LinkDialog(CTesselyDoc* doc, const QString& address, QWidget* parent = nullptr);

    QString Address() const;
    void SetAddress(const QString& address);
    QComboBox* Box() const { return m_box; }
    // The note button's work: picks a note and writes its link; false when cancelled.
    bool ChooseNote();

private:
    void ChooseFile();

    CTesselyDoc* m_doc;
    QComboBox* m_box = nullptr;
};

}  // namespace tessely
