#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace tessely {

class CTesselyDoc;

// The notebook's two free texts (read-only while write-protected), its note count and
// the size and times of its file. OK stores texts the user changed and marks the
// notebook modified.
class NotebookPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit NotebookPropertiesDialog(CTesselyDoc& doc, QWidget* parent = nullptr);

    QPlainTextEdit* FirstTextEdit() const { return m_text1; }
    QPlainTextEdit* SecondTextEdit() const { return m_text2; }
    QLabel* NoteCountLabel() const { return m_count; }
    QLabel* SizeLabel() const { return m_size; }
    QLabel* CreatedLabel() const { return m_created; }
    QLabel* ModifiedLabel() const { return m_modified; }

public slots:
    void accept() override;

private:
    CTesselyDoc& m_doc;
    QPlainTextEdit* m_text1;
    QPlainTextEdit* m_text2;
    QLabel* m_count;
    QLabel* m_size;
    QLabel* m_created;
    QLabel* m_modified;
};

}  // namespace tessely
