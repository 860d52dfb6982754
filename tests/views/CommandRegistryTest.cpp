/*
 * Tests command routing. A registry walks a chain of scopes supplied by a callback, and the first
 * scope that has a command id decides that command's state and runs it, even when that state is
 * disabled. NotebookWindowCommands builds such a chain for a notebook window from the focused view
 * and from whether the page is shown. Each table row names the scope expected to answer.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "views/CommandIds.h"
#include "views/CommandRegistry.h"
#include "views/NotebookWindowCommands.h"

namespace tessely {
namespace {

TEST(CommandRegistryTest, TheFirstScopeThatHasTheNumberAnswers) {
    std::vector<std::string> ran;
    // view has only id 1, with a switchable enabled flag. window has ids 1 and 2 and no state
    // functions. frame has ids 2 and 3 and reports checked only for id 3.
    CommandScope view, window, frame;
    bool viewEnabled = false;
    view.Add(
        1, [&] { ran.push_back("view 1"); },
        [&] {
            return CommandState{viewEnabled, true};
        });
    window.Add(1, [&] { ran.push_back("window 1"); });
    window.Add(2, [&] { ran.push_back("window 2"); });
    frame.AddEach(
        std::array{2, 3}, [&](int id) { ran.push_back("frame " + std::to_string(id)); },
        [](int id) {
            return CommandState{true, id == 3};
        });

    int told = 0;
    CommandRegistry registry;
    // Before SetChain there are no scopes, so nothing runs.
    EXPECT_FALSE(registry.Run(1)) << "no chain yet";
    registry.SetChain([&] { return std::vector<const CommandScope*>{&view, &window, &frame}; });
    registry.SetStatesChangedListener([&] { ++told; });

    // A disabled command of the focused view is not passed on to the window.
    EXPECT_EQ(registry.State(1), (CommandState{false, true}));
    // view owns id 1, so its disabled state ends the search: the window's handler for 1 never
    // runs, and listeners are not told.
    EXPECT_FALSE(registry.Run(1));
    EXPECT_EQ(told, 0);
    viewEnabled = true;
    EXPECT_TRUE(registry.Run(1));
    EXPECT_TRUE(registry.Run(2));
    EXPECT_TRUE(registry.Run(3));
    // Id 2 goes to window because it precedes frame, and only id 3 reaches frame.
    EXPECT_EQ(ran, (std::vector<std::string>{"view 1", "window 2", "frame 3"}));
    EXPECT_EQ(told, 3) << "every command run may change other states";

    // Without a state function a command is enabled; a number nobody has is disabled.
    EXPECT_EQ(registry.State(2), (CommandState{true, false}));
    EXPECT_EQ(registry.State(3), (CommandState{true, true}));
    // Id 4 is in no scope, so the default-constructed state comes back.
    EXPECT_EQ(registry.State(4), CommandState{});
    EXPECT_FALSE(registry.Run(4));
    // StatesChanged can also be called directly, and it notifies the listener once.
    registry.StatesChanged();
    EXPECT_EQ(told, 4);
}

TEST(CommandRegistryTest, AHandlerMayReplaceItsOwnScope) {
    CommandScope scope;
    int runs = 0;
    scope.Add(1, [&] {
        ++runs;
        // The handler clears its own scope while it runs; the call must still return true, and the
        // id must be gone afterwards.
        scope = CommandScope();
    });
    EXPECT_TRUE(scope.RunIfEnabled(1));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(scope.Has(1));
}

// Which scope of a notebook window answers for a command, by the view that has the focus
// and whether the page is shown.
TEST(CommandRegistryTest, NotebookWindowRouting) {
    std::map<const CommandScope*, std::string> names;
    CommandScope tree, list, search, own, page;
    // Handlers do nothing; routing depends only on which ids each scope registers.
    auto run = [](int) {};
    auto state = [](int) { return CommandState{true, false}; };
    NotebookWindowCommands::AddTreeCommands(tree, run, state);
    NotebookWindowCommands::AddListCommands(list, run, state);
    NotebookWindowCommands::AddSearchCommands(search, run, state);
    own.AddEach(std::array{cmd::kGoBack, cmd::kNoteBrowse, cmd::kNoteEdit, cmd::kNoteShowSource,
                           cmd::kBookProtect},
                run, state);
    page.AddEach(std::array{cmd::kPrint, cmd::kCopy, cmd::kItemCopy}, run, state);
    names = {{&tree, "tree"},  {&list, "list"}, {&search, "search"},
             {&own, "window"}, {&page, "page"}, {nullptr, "none"}};
    // The scopes are given as tree, list, search, window and page; ChainFor picks which of them to
    // chain and in what order.
    NotebookWindowCommands::Scopes scopes{&tree, &list, &search, &own, &page};

    using T = CChildFrame::Target;
    // target is the focused view, page is whether the page is shown, and focused is whether the
    // page has the focus. answers is the name of the expected scope, or none.
    struct Row {
        T target;
        bool page;
        bool focused;
        int command;
        const char* answers;
        const char* shows;
    } rows[] = {
        {T::Tree, false, false, cmd::kItemDelete, "tree", "object commands go to the focused view"},
        {T::List, false, false, cmd::kItemDelete, "list", "object commands go to the focused view"},
        {T::Search, false, false, cmd::kItemDelete, "search",
         "object commands go to the focused view"},
        {T::Search, false, false, cmd::kItemPaste, "search",
         "the search form refuses a paste itself"},
        {T::Search, false, false, cmd::kNoteProperties, "tree",
         "the search form leaves properties"},
        {T::List, false, false, cmd::kNoteProperties, "list", "the list has properties"},
        {T::Search, false, false, cmd::kImportNow, "tree",
         "import commands without the list: tree"},
        {T::List, false, false, cmd::kImportNow, "list", "import commands of the list's rows"},
        {T::List, false, false, cmd::kCataEmpty, "tree", "emptying is the tree's alone"},
        {T::Search, false, false, cmd::kCataResort, "tree", "sorting is the tree's alone"},
        {T::List, false, false, cmd::kNoteBrowse, "list", "the focused list shows its row's note"},
        {T::Tree, false, false, cmd::kNoteBrowse, "window", "otherwise the window decides"},
        {T::Search, false, false, cmd::kNoteShowSource, "window", "the window shows the source"},
        {T::Tree, false, false, cmd::kGoBack, "window", "history is the window's"},
        {T::List, false, false, cmd::kBookProtect, "window", "the notebook's commands"},
        {T::Tree, true, false, cmd::kPrint, "page", "the page's commands while it is shown"},
        {T::Tree, false, false, cmd::kPrint, "none", "no page, no printing"},
        {T::List, true, false, cmd::kCopy, "page", "copying text of the page"},
        {T::Tree, true, false, cmd::kItemCopy, "tree", "copying objects is not copying text"},
        {T::Tree, true, false, cmd::kNewNotebook, "none", "the frame's own come after the window"},
        {T::Tree, true, true, cmd::kItemCopy, "page", "with the page focused, copy copies text"},
        {T::Search, true, true, cmd::kItemDelete, "search", "what the page lacks goes on"},
        {T::Tree, false, true, cmd::kItemCopy, "tree", "a hidden page has no say"},
    };
    for (const Row& r : rows) {
        const CommandScope* answer = nullptr;
        for (const CommandScope* scope :
             NotebookWindowCommands::ChainFor(r.target, r.page, r.focused, scopes)) {
            if (scope->Has(r.command)) {
                answer = scope;
                break;
            }
        }
        // nullptr maps to none, so a command that no chained scope has is expected as none.
        EXPECT_EQ(names[answer], r.answers) << r.shows << " (command " << r.command << ")";
    }
}

}  // namespace
}  // namespace tessely
