/*
 * Tests ListOrder::Sort, which orders list rows by position, name or import state through a key
 * function that maps each row to its object. A group row maps to null. The fixture files two
 * categories and three notes with positions 0 to 4, and two of the notes share the failed state.
 * Each case sorts both the insertion order and its reverse and expects the same result. Further
 * tests cover letter case, stable ties, object-less rows and sizes 0 to 9.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CTesselyDoc.h"
#include "views/ListOrder.h"

using namespace tessely;

namespace {

// Categories show their Name and notes their Title. A null row prints "-", so object-less rows
// remain visible in the compared labels.
std::string Label(const CNoteItem* item) {
    if (!item) return "-";
    return item->GetKind() == CNoteItem::kNote ? static_cast<const CNote*>(item)->Title()
                                               : static_cast<const CNoteCata*>(item)->Name();
}

// Rows as the list holds them: object pointers, null for a row without an object.
std::vector<std::string> Sorted(std::vector<CNoteItem*> rows, int sortType) {
    // Identity key: in these tests each row already is its object.
    ListOrder::Sort(rows, sortType, [](CNoteItem* row) { return row; });
    std::vector<std::string> labels;
    for (const CNoteItem* row : rows) labels.push_back(Label(row));
    return labels;
}

class ListOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        CNoteCata& root = *m_doc.Root();
        Add(root.NewChild("Cat B"), 0);
        Add(root.NewChild("Cat A"), 1);
        // Add returns the concrete type T*, so a note's SetImportState can be chained onto it.
        Add(root.NewNote("n2"), 2)->SetImportState(CNote::kFailed);
        Add(root.NewNote("n1"), 3)->SetImportState(CNote::kFailed);
        Add(root.NewNote("n3"), 4)->SetImportState(CNote::kQueued);
    }
    template <class T>
    T* Add(T* item, int position) {
        item->m_position = position;
        m_rows.push_back(item);
        return item;
    }

    CTesselyDoc m_doc;
    std::vector<CNoteItem*> m_rows;
};

struct OrderCase {
    const char* shows;
    int sortType;
    std::vector<std::string> expected;
};

TEST_F(ListOrderTest, EverySortTypeGivesItsOrder) {
    // Worked trace for kStateAscending. Categories come first, by name. Then comes n3 (queued),
    // before the failed pair, which ties on state and is ordered by title (n1, n2).
    // kStateDescending reverses the notes (failed n2, n1, then queued n3) and puts them first. The
    // categories stay ascending.
    const OrderCase cases[] = {
        {"positions alone decide", ListOrder::kByPosition, {"Cat B", "Cat A", "n2", "n1", "n3"}},
        {"categories first, names ascending",
         ListOrder::kNameAscending,
         {"Cat A", "Cat B", "n1", "n2", "n3"}},
        {"notes first, both descending",
         ListOrder::kNameDescending,
         {"n3", "n2", "n1", "Cat B", "Cat A"}},
        {"state ascending, equal states by title",
         ListOrder::kStateAscending,
         {"Cat A", "Cat B", "n3", "n1", "n2"}},
        {"state descending: notes first, categories still ascending",
         ListOrder::kStateDescending,
         {"n2", "n1", "n3", "Cat A", "Cat B"}},
    };
    for (const OrderCase& c : cases) {
        // Reversed input shows that the order does not come from the input.
        std::vector<CNoteItem*> reversed(m_rows.rbegin(), m_rows.rend());
        EXPECT_EQ(Sorted(reversed, c.sortType), c.expected) << c.shows;
        EXPECT_EQ(Sorted(m_rows, c.sortType), c.expected) << c.shows;
    }
}

TEST_F(ListOrderTest, NamesGoAlphabeticallyWhateverTheirCase) {
    CTesselyDoc doc;
    std::vector<CNoteItem*> rows;
    // Mixed-case titles plus two titles given as escaped bytes.
    for (const char* title : {"banana", "Cherry", "apple", "Apple", "\xC3\xA9t\xC3\xA9",
                              "\xC3\x89T\xC3\x89 2", "Zebra", "b"}) {
        rows.push_back(doc.Root()->NewNote(title));
    }
    // Letters compare regardless of case, and the tie "Apple"/"apple" resolves with the capital
    // first. The two escaped-byte titles sort after every ASCII title. The descending order is the
    // exact reverse of the ascending one.
    EXPECT_EQ(Sorted(rows, ListOrder::kNameAscending),
              (std::vector<std::string>{"Apple", "apple", "b", "banana", "Cherry", "Zebra",
                                        "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89 2"}));
    EXPECT_EQ(Sorted(rows, ListOrder::kNameDescending),
              (std::vector<std::string>{"\xC3\x89T\xC3\x89 2", "\xC3\xA9t\xC3\xA9", "Zebra",
                                        "Cherry", "banana", "b", "apple", "Apple"}));
}

TEST_F(ListOrderTest, EqualKeysKeepTheirOrder) {
    // Notes of different categories may share a title (a date group lists them).
    CNoteCata* other = m_doc.Root()->NewChild("Other");
    // first sits in the root and was set to kFailed in SetUp. second is set to kFailed below, so
    // the two tie on both title and state.
    CNote* first = m_doc.Root()->FindNote("n1");
    CNote* second = other->NewNote("n1");
    second->SetImportState(CNote::kFailed);
    std::vector<CNoteItem*> rows = {first, second, m_doc.Root()->FindNote("n3")};
    // first and second tie by name and keep their input order. n3 sorts after them.
    ListOrder::Sort(rows, ListOrder::kNameAscending, [](CNoteItem* row) { return row; });
    EXPECT_EQ(rows, (std::vector<CNoteItem*>{first, second, m_doc.Root()->FindNote("n3")}));
    rows = {second, first};
    // The tie also holds under state descending, so the reversed input order stays as given.
    ListOrder::Sort(rows, ListOrder::kStateDescending, [](CNoteItem* row) { return row; });
    EXPECT_EQ(rows, (std::vector<CNoteItem*>{second, first}));
}

TEST_F(ListOrderTest, RowsWithoutAnObjectKeepTheirOrder) {
    // Group rows (today, yesterday, ...) carry no object: no sort type reorders them.
    for (int type = ListOrder::kByPosition; type <= ListOrder::kStateDescending; ++type) {
        // With After false in both directions, a null row counts as equal to every object.
        EXPECT_FALSE(ListOrder::After(nullptr, m_rows[0], type)) << type;
        EXPECT_FALSE(ListOrder::After(m_rows[0], nullptr, type)) << type;
    }
}

TEST(ListOrderSort, HandlesEmptyAndOddSizes) {
    CTesselyDoc doc;
    std::vector<CNoteItem*> rows;
    // The sort runs before each note is added, so the sizes 0 through 9 are all checked, starting
    // with the empty vector.
    for (int n = 0; n <= 9; ++n) {
        ListOrder::Sort(rows, ListOrder::kByPosition, [](CNoteItem* row) { return row; });
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_LT(rows[i - 1]->m_position, rows[i]->m_position) << n << " rows";
        CNote* note = doc.Root()->NewNote("note " + std::to_string(n));
        // (n*7)%10 gives 0,7,4,1,8,5,2,9,6,3. The positions are distinct, so the strict less-than
        // check holds for each adjacent pair.
        note->m_position = (n * 7) % 10;  // a shuffle of 0..9
        rows.push_back(note);
    }
}

}  // namespace
