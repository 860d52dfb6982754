/*
 * Builds a context menu from a list of command numbers, with each action labelled by UiText and
 * carrying its number as data, so whoever handles the chosen action can read the command back.
 */
#include "views/CommandMenu.h"

#include "views/UiText.h"

namespace tessely {

QMenu* MakeCommandMenu(QWidget* parent, std::span<const int> commands,
                       const std::function<bool(int)>& enabled) {
    auto* menu = new QMenu(parent);
    for (int id : commands) {
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(UiText(id));
        action->setData(id);
        action->setEnabled(enabled(id));
    }
    return menu;
}

}  // namespace tessely
