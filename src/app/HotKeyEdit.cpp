#include "app/HotKeyEdit.h"

#include <QKeyEvent>

#include "model/HotKey.h"

namespace tessely {

HotKeyEdit::HotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    // Keys typed here are a combination, not text: no input method in between.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

std::int32_t HotKeyEdit::KeyCode(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return HotKey::kF1 + (key - Qt::Key_F1);
    return 0;
}

bool HotKeyEdit::event(QEvent* event) {
    // Shortcuts of the dialog and the menus must not take the combination away from us.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
            key->key() != Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A modifier alone is not a key yet; wait for the rest of the combination.
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
        key == Qt::Key_Meta || key == Qt::Key_AltGr) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    emit keyOffered(mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                    mods.testFlag(Qt::AltModifier), KeyCode(key));
    event->accept();
}

}  // namespace tessely
