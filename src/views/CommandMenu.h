#pragma once
// Small pieces the views share: the wait cursor and context menus built from command
// numbers.

#include <QGuiApplication>
#include <QMenu>
#include <functional>
#include <span>

namespace tessely {

// The wait cursor for the life of the object, also when the work fails.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A menu of commands in the given order (0 is a separator), each labelled with its
// language text, carrying its number as data and enabled as the view says.
QMenu* MakeCommandMenu(QWidget* parent, std::span<const int> commands,
                       const std::function<bool(int)>& enabled);

}  // namespace tessely
