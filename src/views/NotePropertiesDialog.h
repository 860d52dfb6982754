#pragma once
// The note properties dialog: a note's title, source, date and storage kind, and its
// remark, which may be edited unless the notebook is write-protected.

#include <QDialog>
#include <cstdint>

class QPlainTextEdit;

namespace tessely {

class CNote;
class CTesselyDoc;

class NotePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    NotePropertiesDialog(CNote& note, CTesselyDoc& doc, QWidget* parent = nullptr);

    // The texts shown, in order: title, source, date, storage kind.
    QString TitleText() const;
    QString SourceText() const;
    QString DateText() const;
    QString StorageText() const;
    QPlainTextEdit* RemarkEdit() const { return m_remark; }

    // The date as the language's strftime format writes it, in local time.
    static QString FormatDate(std::uint32_t date);

    // OK: stores a changed remark and marks the notebook modified.
    void accept() override;

private:
    CNote& m_note;
    CTesselyDoc& m_doc;
    QPlainTextEdit* m_remark = nullptr;
    QString m_texts[4];
    // The remark as the editor first showed it.
    QString m_shownRemark;
};

}  // namespace tessely
