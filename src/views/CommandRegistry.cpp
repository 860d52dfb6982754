/*
 * Keeps each scope's map from command number to handler and state function. Run and State fetch
 * the chain of scopes anew on every call and ask the first scope that has the number. A Run that
 * actually ran tells the listener to read states again.
 */
#include "views/CommandRegistry.h"

namespace tessely {

void CommandScope::Add(int id, Run run, State state) {
    // operator[] overwrites an existing entry for the same id, so a later Add wins.
    m_entries[id] = Entry{std::move(run), std::move(state)};
}

void CommandScope::AddEach(std::span<const int> ids, const std::function<void(int)>& run,
                           const std::function<CommandState(int)>& state) {
    for (int id : ids) {
        Add(
            id, [run, id] { run(id); }, [state, id] { return state(id); });
    }
}

CommandState CommandScope::StateOf(int id) const {
    auto it = m_entries.find(id);
    // An empty CommandState means disabled and unchecked.
    if (it == m_entries.end()) return {};
    return it->second.state ? it->second.state() : CommandState{true, false};
}

bool CommandScope::RunIfEnabled(int id) const {
    auto it = m_entries.find(id);
    // StateOf repeats the lookup; a disabled command returns false without running.
    if (it == m_entries.end() || !StateOf(id).enabled) return false;
    // A copy: the handler may replace or remove the scope's entries.
    Run run = it->second.run;
    run();
    return true;
}

const CommandScope* CommandRegistry::FirstWith(const std::vector<const CommandScope*>& chain,
                                               int id) {
    for (const CommandScope* scope : chain) {
        if (scope && scope->Has(id)) return scope;
    }
    return nullptr;
}

const CommandScope* CommandRegistry::ScopeFor(int id) const {
    // Without a chain, no scope answers, so every command reads as disabled and never runs.
    return m_chain ? FirstWith(m_chain(), id) : nullptr;
}

bool CommandRegistry::Run(int id) const {
    const CommandScope* scope = ScopeFor(id);
    // The && skips RunIfEnabled when no scope was found.
    bool ran = scope && scope->RunIfEnabled(id);
    // A command changes what other commands may do.
    if (ran) StatesChanged();
    return ran;
}

CommandState CommandRegistry::State(int id) const {
    const CommandScope* scope = ScopeFor(id);
    return scope ? scope->StateOf(id) : CommandState{};
}

void CommandRegistry::StatesChanged() const {
    if (m_listener) m_listener();
}

}  // namespace tessely
