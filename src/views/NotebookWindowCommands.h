#pragma once
// The commands of one notebook window: which of its views answers for which command, in
// what order they see them (the focused view, the views that stand in for it, the window,
// the page), and the window's own commands (going back and forward, how a note is shown,
// the notebook's protection and properties, a note's file, mail and the status pages'
// commands).

#include <functional>
#include <vector>

#include "views/CChildFrame.h"
#include "views/CNoteBrowserView.h"
#include "views/CommandRegistry.h"

namespace tessely {

class CNote;

class NotebookWindowCommands {
public:
    // The scopes of a window: its three views, its own commands and the page.
    struct Scopes {
        const CommandScope* tree;
        const CommandScope* list;
        const CommandScope* search;
        const CommandScope* own;
        const CommandScope* page;
    };
    // A view's commands, run and asked by number.
    using Run = std::function<void(int)>;
    using State = std::function<CommandState(int)>;

    explicit NotebookWindowCommands(CChildFrame& window);

    std::vector<const CommandScope*> Chain() const;
    // Which of the window's parts a scope is: "tree", "list", "search", "window", "page" or
    // "editor"; null for a scope not of this window.
    const char* NameOf(const CommandScope* scope) const;
    // The order in which the scopes see a command: the page when it has the focus, the
    // focused view (target), the tree for what the list and the search form leave to it, the
    // window, then the page when shown.
    static std::vector<const CommandScope*> ChainFor(CChildFrame::Target target, bool pageShown,
                                                     bool pageFocused, const Scopes& scopes);
    // Which numbers each view answers for.
    static void AddTreeCommands(CommandScope& scope, const Run& run, const State& state);
    static void AddListCommands(CommandScope& scope, const Run& run, const State& state);
    static void AddSearchCommands(CommandScope& scope, const Run& run, const State& state);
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
    CommandScope m_editor;
    CommandScope m_own;
};

}  // namespace tessely
