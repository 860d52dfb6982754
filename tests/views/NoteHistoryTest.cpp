/*
 * Tests NoteHistory with a fixture that names six CNote objects by the letters a to f. Run replays
 * a step string through Visit, StepBack, StepForward and Leave, and Shape prints the result as
 * back list, current note and forward list between bars. Each table case starts from a fresh
 * history, and the second test checks Forget.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/CNote.h"
#include "views/NoteHistory.h"

namespace tessely {
namespace {

// Notes named by letters; a history written as "back|current|forward", e.g. "ab|c|".
class NoteHistoryTest : public ::testing::Test {
protected:
    // Letter 'a' maps to m_notes[0], so only 'a' to 'f' are in range.
    CNote* N(char name) { return &m_notes[name - 'a']; }
    std::string Name(const CNote* note) const {
        // A note's letter comes from its distance from the start of m_notes; a null note prints as
        // nothing, so an empty history reads "||".
        return note ? std::string(1, static_cast<char>('a' + (note - m_notes))) : "";
    }
    // Both lists print with their nearest step last: after "abc<<" the shape is "|a|cb", and one
    // '>' moves to b.
    std::string Shape() const {
        std::string s;
        for (CNote* n : h.BackList()) s += Name(n);
        s += "|" + Name(h.Current()) + "|";
        for (CNote* n : h.ForwardList()) s += Name(n);
        return s;
    }
    // Visits each letter; '<' goes back, '>' goes forward, '-' leaves for the list.
    std::string Run(const std::string& steps) {
        for (char c : steps) {
            if (c == '<') {
                h.StepBack();
            } else if (c == '>') {
                h.StepForward();
            } else if (c == '-') {
                h.Leave();
            } else {
                h.Visit(N(c));
            }
        }
        return Shape();
    }

    CNote m_notes[6];
    NoteHistory h;
};

TEST_F(NoteHistoryTest, FollowsVisitsBackAndForward) {
    struct Case {
        const char* steps;
        const char* shape;
        const char* shows;
    } cases[] = {
        {"abc", "ab|c|", "each visit pushes the note before"},
        {"abc<", "a|b|c", "back moves the current note forward"},
        {"abc<<", "|a|cb", "back twice"},
        {"abc<<>", "a|b|c", "forward returns along the same path"},
        {"abc<<>>", "ab|c|", "forward to the end"},
        {"abc<d", "ab|d|", "a new visit after going back drops the forward list"},
        {"abc<c", "ab|c|c", "visiting the forward top keeps the forward list"},
        {"abc<c>", "ab|c|", "going forward skips the note shown"},
        {"abc<a", "a|a|c", "visiting the back top keeps the lists"},
        {"aa", "|a|", "visiting the current note again adds nothing"},
        {"<>", "||", "nowhere to go"},
        {"ab-c", "a|c|", "a note after the list: the list is not a history entry"},
        {"ab<-c", "|c|", "the note left for the list is not in the history"},
    };
    for (const Case& c : cases) {
        // All cases in the loop share the fixture's history, so each one starts from a new one.
        h = NoteHistory();
        EXPECT_EQ(Run(c.steps), c.shape) << c.shows << " (" << c.steps << ")";
    }
}

TEST_F(NoteHistoryTest, AForgottenNoteLeavesEveryList) {
    // Visits a,b,c,a,b and then two steps back leave c current, with back "ab" and forward "ba".
    EXPECT_EQ(Run("abcab<<"), "ab|c|ba");
    h.Forget(N('a'));
    EXPECT_EQ(Shape(), "b|c|b");
    h.Forget(N('c'));
    // Forgetting the current note leaves the current place empty rather than moving to a
    // neighbour.
    EXPECT_EQ(Shape(), "b||b");
    EXPECT_EQ(h.StepBack(), N('b'));
}

}  // namespace
}  // namespace tessely
