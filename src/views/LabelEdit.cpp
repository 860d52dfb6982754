/*
 * Tracks a single label edit through its calls. Prepare or Begin sets the mode and item, Opened
 * records the editor, and Commit stores the typed text. Close returns a Closed snapshot and clears
 * the editor and text, and Finish or Drop sets the mode back to kIdle.
 */
#include "views/LabelEdit.h"

#include <QTreeWidgetItem>

namespace tessely {

QString LabelEdit::Closed::Label() const {
    if (committed || !item) return text;
    return item->text(0);
}

void LabelEdit::Prepare(Mode mode, QTreeWidgetItem* item) {
    m_mode = mode;
    m_item = item;
}

void LabelEdit::Begin(QTreeWidgetItem* item) {
    // An edit nobody prepared renames.
    if (m_mode == kIdle) m_mode = kRename;
    m_item = item;
    m_committed = false;
}

void LabelEdit::Opened(QWidget* editor) {
    m_editor = editor;
    // A rename whose editor did not open ends at once. A prepared new note or category keeps its
    // item.
    if (!editor && m_mode == kRename) {
        m_mode = kIdle;
        m_item = nullptr;
    }
}

void LabelEdit::Commit(const QString& text) {
    m_text = text;
    m_committed = true;
}

LabelEdit::Closed LabelEdit::Close(bool reverted) {
    Closed closed{m_item, m_text, m_committed && !reverted};
    m_editor = nullptr;
    m_committed = false;
    m_text.clear();
    return closed;
}

LabelEdit::Mode LabelEdit::Finish() {
    const Mode mode = m_mode;
    m_item = nullptr;
    m_editor = nullptr;
    m_mode = kIdle;
    return mode;
}

void LabelEdit::Drop() {
    m_item = nullptr;
    m_mode = kIdle;
}

}  // namespace tessely
