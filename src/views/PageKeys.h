#pragma once
// The web engine claims every Ctrl key for its own key bindings while a page has the
// focus, so the menus' keys (save, switch to the editor, find, go to the next note) would
// never fire there. Only the editing keys stay with the page.

#include <QEvent>
#include <QKeyEvent>

namespace tessely {

// For a view's event filter: lets a ShortcutOverride that is no editing key go on to
// the menus. True when the event was dealt with.
inline bool PassMenuKeys(QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) return false;
    switch (key->key()) {
        // Select all, bold, copy, italic, underline, paste, cut, redo, undo.
        case Qt::Key_A:
        case Qt::Key_B:
        case Qt::Key_C:
        case Qt::Key_I:
        case Qt::Key_U:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_Y:
        case Qt::Key_Z: return false;
        default: break;
    }
    const bool letter = key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
    if (!letter && key->key() != Qt::Key_PageUp && key->key() != Qt::Key_PageDown) return false;
    event->ignore();
    return true;
}

}  // namespace tessely
