#pragma once
// The commands of one notebook window: which of its views answers for which command, in
// what order they see them (the focused view, the views that stand in for it, the window,
// the page), and the window's own commands (going back and forward, how a note is shown,
// the notebook's protection and properties, a note's file, mail and the status pages'
// commands).

#include <vector>

#include "views/CNoteBrowserView.h"
#include "views/CommandRegistry.h"

namespace tessely {

class CChildFrame;
class CNote;

class NotebookWindowCommands {
public:
    explicit NotebookWindowCommands(CChildFrame& window);

    std::vector<const CommandScope*> Chain() const;
    // A command link of a status page, on the note it was shown for (null: gone since).
    void RunStatusCommand(BrowserCommand command, CNote* note);

private:
    void AddViewCommands();
    void AddWindowCommands();
    void ProtectNotebook();
    void UnlockNotebook();

    CChildFrame& m_window;
    CommandScope m_tree;
    CommandScope m_list;
    CommandScope m_search;
    CommandScope m_page;
    CommandScope m_own;
};

}  // namespace tessely
