#pragma once
// The back and forward history of a notebook window: the note shown now, the notes shown
// before it and those gone back from. Plain pointers into the notebook: the window drops
// a note here (Forget) before it is destroyed.

#include <vector>

namespace tessely {

class CNote;

class NoteHistory {
public:
    // note (null: none) is shown now. The note shown before joins the back list, unless
    // note is where going back leads; a note that is on neither end of the lists starts a
    // new branch, so the forward list goes.
    void Visit(CNote* note);
    // Nothing is shown (the list took the pane); the lists stay.
    void Leave() { m_current = nullptr; }
    // Goes back or forward one note and returns it, or null when there is nowhere to go.
    CNote* StepBack();
    CNote* StepForward();
    void Forget(CNote* note);

    CNote* Current() const { return m_current; }
    const std::vector<CNote*>& BackList() const { return m_back; }
    const std::vector<CNote*>& ForwardList() const { return m_forward; }

private:
    CNote* m_current = nullptr;
    std::vector<CNote*> m_back;
    std::vector<CNote*> m_forward;
};

}  // namespace tessely
