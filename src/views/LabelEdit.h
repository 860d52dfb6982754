#pragma once
// The state of a view's one in-place label edit, in the category tree or the note list: what
// the edit is for, the item and its open editor, and the text the editor committed. The view
// files the name when the edit ends (NewObjectFiling); this keeps track of which edit that is.

#include <QPointer>
#include <QString>
#include <QWidget>

class QTreeWidgetItem;

namespace tessely {

class LabelEdit {
public:
    // What a finished label edit is for.
    enum Mode { kNewNote = 0, kNewCategory = 1, kRename = 2, kIdle = 4 };

    // What the editor handed back when it closed.
    struct Closed {
        QTreeWidgetItem* item = nullptr;
        QString text;
        bool committed = false;

        // The name to file: what was typed, or the item's label when nothing was.
        QString Label() const;
    };

    Mode CurrentMode() const { return m_mode; }
    QTreeWidgetItem* Item() const { return m_item; }
    bool IsNew() const { return m_mode == kNewNote || m_mode == kNewCategory; }

    // An edit of item for mode is coming (its editor is not open yet).
    void Prepare(Mode mode, QTreeWidgetItem* item);
    // An edit of item starts: one nobody prepared renames.
    void Begin(QTreeWidgetItem* item);
    // The editor of the prepared item opened (editor), or did not (null: a rename ends).
    void Opened(QWidget* editor);
    bool IsEditor(const QWidget* editor) const { return editor && editor == m_editor; }
    // The editor's text, taken when the editor commits.
    void Commit(const QString& text);
    // The editor closes; reverted: its text does not count.
    Closed Close(bool reverted);
    // The edit ends: everything is forgotten and the mode it had is returned.
    Mode Finish();
    // Forgets the edit when its item goes.
    void Drop();

private:
    Mode m_mode = kIdle;
    QTreeWidgetItem* m_item = nullptr;
    // The open editor of m_item; other editors closing are not this edit's end.
    QPointer<QWidget> m_editor;
    QString m_text;
    bool m_committed = false;
};

}  // namespace tessely
