#pragma once
// Commands by number: each view, notebook window and the main frame registers the commands
// it serves in a CommandScope, with a handler and a state function. The registry routes a
// command, or asks its state, through the scopes that have it in focus order (the focused
// view, then its window, then the main frame): the first scope that has the number answers.
// States are pushed: whoever changes what a state depends on calls StatesChanged (a
// selection, a page that finished loading, the editor's answer arriving later), and the
// listener (the frame's menus and toolbars) asks again.

#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

namespace tessely {

struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

class CommandScope {
public:
    using Run = std::function<void()>;
    using State = std::function<CommandState()>;

    // Adds a command; without a state function it is always enabled and never checked.
    // Adding a number twice to one scope replaces the first.
    void Add(int id, Run run, State state = {});
    // The same pair of functions for several numbers, for views that keep a switch over
    // their commands.
    void AddEach(std::span<const int> ids, const std::function<void(int)>& run,
                 const std::function<CommandState(int)>& state);
    bool Has(int id) const { return m_entries.count(id) > 0; }
    CommandState StateOf(int id) const;
    // Runs the command when it is enabled now; false otherwise.
    bool RunIfEnabled(int id) const;

private:
    struct Entry {
        Run run;
        State state;
    };
    std::unordered_map<int, Entry> m_entries;
};

class CommandRegistry {
public:
    // The scopes that see commands now, most specific first.
    using Chain = std::function<std::vector<const CommandScope*>()>;

    void SetChain(Chain chain) { m_chain = std::move(chain); }
    // The first scope of chain that has id, or null.
    static const CommandScope* FirstWith(const std::vector<const CommandScope*>& chain, int id);
    // The scope that answers for id now, or null.
    const CommandScope* ScopeFor(int id) const;
    // Runs id in the scope that answers for it; false when none does or it is disabled.
    bool Run(int id) const;
    // Disabled and unchecked when no scope answers for id.
    CommandState State(int id) const;

    // What states depend on has changed; the listener asks again.
    void StatesChanged() const;
    void SetStatesChangedListener(std::function<void()> listener) {
        m_listener = std::move(listener);
    }

private:
    Chain m_chain;
    std::function<void()> m_listener;
};

}  // namespace tessely
