/*
 * Tracks one label edit on a tree item: the mode and item last from Prepare until Finish or Drop
 * reset them, while the editor, committed text and flag last only until Close. An edit opened
 * without Prepare becomes a rename, and Close reports the text as accepted only when it was
 * committed and not reverted.
 */
#include "views/TreeLabelEdit.h"

namespace tessely {

void TreeLabelEdit::Prepare(Mode mode, QTreeWidgetItem* item) {
    m_mode = mode;
    m_item = item;
}

void TreeLabelEdit::Begin(QTreeWidgetItem* item) {
    // An edit nobody prepared renames.
    if (m_mode == kIdle) m_mode = kRename;
    m_item = item;
    m_committed = false;
}

void TreeLabelEdit::Opened(QWidget* editor) {
    m_editor = editor;
    if (!editor && m_mode == kRename) {
        m_mode = kIdle;
        m_item = nullptr;
    }
}

void TreeLabelEdit::Commit(const QString& text) {
    m_text = text;
    m_committed = true;
}

TreeLabelEdit::Closed TreeLabelEdit::Close(bool reverted) {
    Closed closed{m_item, m_text, m_committed && !reverted};
    m_editor = nullptr;
    m_committed = false;
    m_text.clear();
    return closed;
}

TreeLabelEdit::Mode TreeLabelEdit::Finish() {
    const Mode mode = m_mode;
    m_item = nullptr;
    m_editor = nullptr;
    m_mode = kIdle;
    return mode;
}

void TreeLabelEdit::Drop() {
    m_item = nullptr;
    m_mode = kIdle;
}

}  // namespace tessely
