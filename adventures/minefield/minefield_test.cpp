// minefield_test: the walk over known mine layouts, fixed through the clock.
#include <gtest/gtest.h>

#include <set>

#include "harness.h"

namespace {

const std::string welcome =
    "Welcome to the MineField!!\n"
    "You are part of the elite Soviet mine team XJ77,\n"
    " sent to clear a deadly minefield full of remote heat-sensing claymore mines.\n"
    "Most of your team will not survive.\n"
    "Only the best of you will see then end of  the day.\n"
    " Do you have what it takes?\n";
const std::string corner = "You are in the NorthWest corner.\n";
const std::string start_board = "P| | | |\n | | | |\n | | | |\n | | | |\n";
const std::string prompt =
    "Your position is marked with a P.\nWhich direction would you like to go?\n";
const std::string menu = "Your choices are:\n1)North\n2)East\n3)South\n4)West\n";
const std::string encounter =
    "\nYou have encountered a mine.\nWhat would you like to do?\n"
    "[1]Attempt to Disarm it.\n[2]Run Away.\n";
const std::string ran_away = "You have failed the XJ77 team.\n\nMaybe next year kid.\n";

// What the generator gives at a second: the mined cells, then the disarm draws.
struct Layout {
    std::set<int> mines;
    std::vector<int> disarm_draws;
};

Layout layout_at(std::time_t second)
{
    const std::vector<int> draws = harness::draws_after_seed(second, 30);
    Layout layout;
    for (int i = 0; i < 10; ++i) {
        layout.mines.insert(draws[static_cast<std::size_t>(i)] % 15 + 1);
    }
    layout.disarm_draws.assign(draws.begin() + 10, draws.end());
    return layout;
}

// The first second from 2026-01-01 on whose layout suits the test.
template <typename Suits>
std::time_t second_where(Suits suits)
{
    return harness::first_second_where(
        [&](std::time_t second) { return suits(layout_at(second)); });
}

harness::Outcome play(const std::string& answers, std::optional<std::time_t> second = {})
{
    return harness::play(answers, second);
}

TEST(Minefield, NoAndNoCapitalisedDecline)
{
    for (const char* answer : {"no\n", "No\n", "  No  \n"}) {
        const harness::Outcome outcome = play(answer);
        EXPECT_EQ(outcome.out, welcome + "\nMaybe next year kid.\n") << answer;
        EXPECT_EQ(outcome.end(), "exit 0") << answer;
    }
}

TEST(Minefield, AnyOtherWordStartsTheWalk)
{
    // The input ends at the menu, so the program stops there with status 1.
    for (const char* answer : {"NO\n", "n\n", "yes\n", "nO\n"}) {
        const harness::Outcome outcome = play(answer);
        EXPECT_EQ(outcome.out, welcome + corner + "\n" + start_board + prompt + menu) << answer;
        EXPECT_EQ(outcome.end(), "exit 1") << answer;
        EXPECT_NE(outcome.err.find("input ended"), std::string::npos);
    }
}

TEST(Minefield, WalkingEastIntoAMineAndRunningAway)
{
    const std::time_t second =
        second_where([](const Layout& l) { return !l.mines.contains(1) && l.mines.contains(2); });
    // North and West are refused from the corner; 0, 3 and -1 repeat the encounter.
    const harness::Outcome outcome = play("yes 1 4 2 2 0 3 -1 2\n", second);
    const std::string refused = "\nYou cannot go that way.\n";
    EXPECT_EQ(outcome.out,
              welcome + corner + "\n" + start_board + prompt + menu + refused + menu + refused +
                  menu + "\nX|P| | |\n | | | |\n | | | |\n | | | |\n" + prompt + menu + encounter +
                  encounter + encounter + encounter + ran_away);
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(Minefield, ADisarmedMineStaysAndMeetsThePlayerAgain)
{
    const std::time_t second = second_where(
        [](const Layout& l) { return l.mines.contains(1) && l.disarm_draws[0] % 2 == 0; });
    // East onto the mine, disarm it, West back to the start, East onto it again.
    const harness::Outcome outcome = play("yes 2 1 4 2 2\n", second);
    EXPECT_EQ(outcome.out,
              welcome + corner + "\n" + start_board + prompt + menu + encounter +
                  "You have disarmed the mine!!!\n" + "\nX|P| | |\n | | | |\n | | | |\n | | | |\n" +
                  prompt + menu + "\nP|X| | |\n | | | |\n | | | |\n | | | |\n" + prompt + menu +
                  encounter + ran_away);
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(Minefield, AFailedDisarmDetonatesAndAborts)
{
    const std::time_t second = second_where(
        [](const Layout& l) { return l.mines.contains(4) && l.disarm_draws[0] % 2 == 1; });
    const harness::Outcome outcome = play("yes 3 1 2 2\n", second);
    EXPECT_EQ(outcome.out,
              welcome + corner + "\n" + start_board + prompt + menu + encounter +
                  "You detonated the mine. Ka-boom!!!\n");
    EXPECT_EQ(outcome.end(), "signal SIGABRT");
}

TEST(Minefield, ClearingTheWholeFieldEndsTheWalkSilently)
{
    // A snake through every cell; each mine on the way is disarmed.
    const int path[] = {2, 2, 2, 3, 4, 4, 4, 3, 2, 2, 2, 3, 4, 4, 4};
    const int cells[] = {1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 15, 14, 13, 12};
    const std::time_t second = second_where([&](const Layout& l) {
        std::size_t disarms = 0;
        for (const int cell : cells) {
            if (l.mines.contains(cell) && l.disarm_draws[disarms++] % 2 != 0) {
                return false;
            }
        }
        return l.mines.contains(12);  // the walk ends right after a disarm
    });
    std::string answers = "yes";
    for (std::size_t move = 0; move < std::size(path); ++move) {
        answers += " " + std::to_string(path[move]);
        if (layout_at(second).mines.contains(cells[move])) {
            answers += " 1";
        }
    }
    const harness::Outcome outcome = play(answers + "\n", second);
    EXPECT_EQ(outcome.end(), "exit 0");
    const std::string last_board = "\nX|X|X|X|\nX|X|X|X|\nX|X|X|X|\n |P|X|X|\n";
    const std::string ending =
        last_board + prompt + menu + encounter + "You have disarmed the mine!!!\n";
    ASSERT_GE(outcome.out.size(), ending.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - ending.size()), ending);
}

}  // namespace
