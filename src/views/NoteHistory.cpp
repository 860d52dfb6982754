/*
 * Keeps the note shown now, a stack of earlier notes and a stack of notes gone back from, with the
 * most recent at the end of each vector. Visit is the only step that pushes onto the back stack or
 * clears the forward stack. StepBack and StepForward call Visit and then pop the note it left on
 * top.
 */
#include "views/NoteHistory.h"

#include <algorithm>

namespace tessely {

void NoteHistory::Visit(CNote* note) {
    bool backTop = note && !m_back.empty() && m_back.back() == note;
    bool forwardTop = note && !m_forward.empty() && m_forward.back() == note;
    if (m_current && m_current != note && !backTop) m_back.push_back(m_current);
    // Example: back is [A] and B is shown. Visit(A) finds A on top of back, so B is not pushed and
    // forward is kept. StepBack then pushes B onto forward and pops A from back.
    if (!backTop && !forwardTop) m_forward.clear();
    m_current = note;
}

CNote* NoteHistory::StepBack() {
    if (m_back.empty()) return nullptr;
    CNote* note = m_back.back();
    if (m_current) m_forward.push_back(m_current);
    Visit(note);
    if (!m_back.empty() && m_back.back() == note) m_back.pop_back();
    return note;
}

CNote* NoteHistory::StepForward() {
    if (m_forward.empty()) return nullptr;
    CNote* note = m_forward.back();
    if (note == m_current) {
        m_forward.pop_back();
        if (m_forward.empty()) return nullptr;
        note = m_forward.back();
    }
    Visit(note);
    if (!m_forward.empty() && m_forward.back() == note) m_forward.pop_back();
    return note;
}

void NoteHistory::Forget(CNote* note) {
    std::erase(m_back, note);
    std::erase(m_forward, note);
    if (m_current == note) m_current = nullptr;
}

}  // namespace tessely
