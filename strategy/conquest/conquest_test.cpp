// conquest_test: whole games typed in advance, checked screen by screen.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "harness.h"

namespace {

const std::string opening =
    "Welcome to the Conquest \nWhat is your name player 1? \nWhat is your name player 2? \n";
const std::string menu =
    "1) buy land \n2) hire farmers \n3) hire merchants \n4) hire weaponsmiths \n"
    "5) attack! \n6) take turn \n";
const std::string war = "The war wages into the night and all die! \n";

struct Status {
    long long food, gold, land, merchants, troops, unemployed;
};

// The status lines and the menu, as shown before each choice.
std::string screen(const Status& s)
{
    return "food " + std::to_string(s.food) + "\ngold " + std::to_string(s.gold) + "\nland " +
           std::to_string(s.land) + "\nmerchants " + std::to_string(s.merchants) + "\ntroops " +
           std::to_string(s.troops) + "\nunemployed " + std::to_string(s.unemployed) + "\n" + menu;
}

std::string turn(const std::string& name) { return "Its now " + name + "'s turn.\n"; }

std::string bought(int sections, int gold)
{
    return "You buy " + std::to_string(sections) + " sections of land. \nYou now have " +
           std::to_string(gold) + " gold. \n";
}

std::string hired(int people, const std::string& trade)
{
    return "You hired " + std::to_string(people) + " " + trade + ". \n";
}

const Status first_status{24, 100, 20, 0, 15, 104};

harness::Outcome play(const std::string& answers) { return harness::play(answers); }

void expect_input_ended(const harness::Outcome& outcome)
{
    EXPECT_EQ(outcome.err, "The input ended before an answer was given.\n");
    EXPECT_EQ(outcome.end(), "exit 1");
}

TEST(Conquest, OpeningTurnAndBuyingLand)
{
    // Both names typed on one line: the second word answers the second prompt.
    const harness::Outcome outcome = play("Ann Bob\n1 1 6\n");
    EXPECT_EQ(outcome.out,
              opening + turn("Ann") + screen(first_status) + bought(5, 0) +
                  screen({24, 0, 25, 0, 15, 104}) + bought(0, 0) + screen({24, 0, 25, 0, 15, 104}) +
                  turn("Bob") + screen(first_status));
    expect_input_ended(outcome);
}

TEST(Conquest, HiringPutsEveryUnemployedIntoOneTrade)
{
    // Ann's merchants bring her gold, Bob's farmers bring him food; a second hire
    // in the same turn hires nobody, and 0, 7 and -1 only show the screen again.
    const harness::Outcome outcome = play("Ann\nBob\n3 2 4 0 7 -1 6\n2 6\n1 6\n");
    const Status ann_hired{24, 100, 20, 104, 15, 0};
    EXPECT_EQ(
        outcome.out,
        opening + turn("Ann") + screen(first_status) + hired(104, "merchants") + screen(ann_hired) +
            hired(0, "farmers") + screen(ann_hired) + hired(0, "blacksmiths") + screen(ann_hired) +
            screen(ann_hired) + screen(ann_hired) + screen(ann_hired) + turn("Bob") +
            screen(first_status) + hired(104, "farmers") + screen({24, 100, 20, 0, 15, 0}) +
            turn("Ann") + screen({23, 2180, 20, 104, 15, 4}) + bought(109, 0) +
            screen({23, 0, 129, 104, 15, 4}) + turn("Bob") + screen({127, 100, 20, 0, 15, 4}));
    expect_input_ended(outcome);
}

TEST(Conquest, FoodRunsNegativeAndIsTruncatedTowardZero)
{
    // Ann's 25 land bring 5 people a turn: 24 - 109 / 4 = -3.25 gives -3, and
    // -3 - 114 / 4 = -31.5 gives -31. Bob's 20 land: 24 - 108 / 4 = -3.
    const harness::Outcome outcome = play("Ann\nBob\n1 6\n6\n6\n6\n");
    EXPECT_EQ(outcome.out,
              opening + turn("Ann") + screen(first_status) + bought(5, 0) +
                  screen({24, 0, 25, 0, 15, 104}) + turn("Bob") + screen(first_status) +
                  turn("Ann") + screen({-3, 0, 25, 0, 15, 109}) + turn("Bob") +
                  screen({-3, 100, 20, 0, 15, 108}) + turn("Ann") +
                  screen({-31, 0, 25, 0, 15, 114}));
    expect_input_ended(outcome);
}

TEST(Conquest, AttackOnEqualTroopsMovesNoLandAndKillsAllSoldiers)
{
    const harness::Outcome outcome = play("Ann\nBob\n5 5 6\n6\n");
    EXPECT_EQ(outcome.out,
              opening + turn("Ann") + screen(first_status) + war +
                  screen({24, 100, 20, 0, 0, 104}) + war + screen({24, 100, 20, 0, 0, 104}) +
                  turn("Bob") + screen({24, 100, 20, 0, 0, 104}) + turn("Ann") +
                  screen({-3, 100, 20, 0, 0, 108}));
    expect_input_ended(outcome);
}

TEST(Conquest, PlayerOneAttacksWithFewerTroopsUntilHerLandIsGone)
{
    // Bob's blacksmiths give him 104 soldiers a turn; Ann has 15 and then none,
    // so each of her attacks costs her 10 land. At 5 land she attacks once more,
    // goes on at -5 land until she takes the turn, and the game ends without a
    // word: Bob gets no turn, and the answers left over stay unread.
    const harness::Outcome outcome =
        play("Ann\nBob\n1 6\n4 6\n6\n6\n5 6\n6\n5 6\n6\n5 5 6\n6\n6\n");
    EXPECT_EQ(
        outcome.out,
        opening + turn("Ann") + screen(first_status) + bought(5, 0) +
            screen({24, 0, 25, 0, 15, 104}) + turn("Bob") + screen(first_status) +
            hired(104, "blacksmiths") + screen({24, 100, 20, 0, 15, 0}) + turn("Ann") +
            screen({-3, 0, 25, 0, 15, 109}) + turn("Bob") + screen({23, 100, 20, 0, 119, 4}) +
            turn("Ann") + screen({-31, 0, 25, 0, 15, 114}) + war + screen({-31, 0, 15, 0, 0, 114}) +
            turn("Bob") + screen({20, 100, 30, 0, 104, 10}) + turn("Ann") +
            screen({-60, 0, 15, 0, 0, 117}) + war + screen({-60, 0, 5, 0, 0, 117}) + turn("Bob") +
            screen({15, 100, 40, 0, 104, 18}) + turn("Ann") + screen({-89, 0, 5, 0, 0, 118}) + war +
            screen({-89, 0, -5, 0, 0, 118}) + war + screen({-89, 0, -5, 0, 0, 118}));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(Conquest, PlayerTwoWinsTheLandOfPlayerOne)
{
    // Bob attacks with more troops twice; Ann's land reaches 0 in Bob's turn.
    const harness::Outcome outcome = play("Ann\nBob\n6\n4 6\n6\n5 6\n6\n5 6\n6\n");
    EXPECT_EQ(outcome.out,
              opening + turn("Ann") + screen(first_status) + turn("Bob") + screen(first_status) +
                  hired(104, "blacksmiths") + screen({24, 100, 20, 0, 15, 0}) + turn("Ann") +
                  screen({-3, 100, 20, 0, 15, 108}) + turn("Bob") +
                  screen({23, 100, 20, 0, 119, 4}) + war + screen({23, 100, 30, 0, 0, 4}) +
                  turn("Ann") + screen({-30, 100, 10, 0, 0, 110}) + turn("Bob") +
                  screen({20, 100, 30, 0, 104, 10}) + war + screen({20, 100, 40, 0, 0, 10}));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.end(), "exit 0");
}

// Every status that the program showed, in order.
std::vector<Status> statuses_in(const std::string& out)
{
    std::vector<Status> statuses;
    std::istringstream lines(out);
    std::string label;
    while (lines >> label) {
        if (label != "food") {
            continue;
        }
        Status s{};
        lines >> s.food >> label >> s.gold >> label >> s.land >> label >> s.merchants >> label >>
            s.troops >> label >> s.unemployed;
        statuses.push_back(s);
    }
    return statuses;
}

TEST(Conquest, EveryCountStopsAtTheLimitsOfAnInt)
{
    // Ann grows her realm for 60 turns (merchants, then all gold on land), puts
    // her people into arms for 10 turns and onto the fields for 10 more, then
    // attacks. Bob only takes his turns. Her counts climb to the largest int
    // and food falls to the smallest one and climbs back; none of them wraps.
    const long long most = std::numeric_limits<int>::max();
    const long long least = std::numeric_limits<int>::min();
    std::string answers = "Ann\nBob\n";
    for (int i = 0; i < 60; ++i) {
        answers += "3 1 6\n6\n";
    }
    for (int i = 0; i < 10; ++i) {
        answers += "4 6\n6\n";
    }
    for (int i = 0; i < 10; ++i) {
        answers += "2 6\n6\n";
    }
    answers += "5 6\n";
    const harness::Outcome outcome = play(answers);
    expect_input_ended(outcome);

    // Per round, Ann's screens (turn start, after hiring, after buying while she
    // grows) and Bob's one.
    const std::vector<Status> all = statuses_in(outcome.out);
    std::vector<Status> ann_turn_starts;
    std::size_t at = 0;
    for (int i = 0; i < 80; ++i) {
        ann_turn_starts.push_back(all[at]);
        at += i < 60 ? 4 : 3;
    }
    ann_turn_starts.push_back(all[at]);
    const Status after_attack = all[at + 1];
    const Status bob_next_turn = all[at + 2];

    bool food_bottomed = false;
    for (std::size_t turn = 1; turn < ann_turn_starts.size(); ++turn) {
        const Status& before = ann_turn_starts[turn - 1];
        const Status& now = ann_turn_starts[turn];
        EXPECT_GE(now.land, before.land) << turn;
        EXPECT_GE(now.merchants, before.merchants) << turn;
        EXPECT_GE(now.troops, before.troops) << turn;
        if (turn <= 70) {
            EXPECT_LE(now.food, before.food) << turn;
        } else {
            EXPECT_GE(now.food, before.food) << turn;
        }
        food_bottomed = food_bottomed || now.food == least;
    }
    EXPECT_TRUE(food_bottomed);
    const Status& last = ann_turn_starts.back();
    EXPECT_EQ(last.land, most);
    EXPECT_EQ(last.merchants, most);
    EXPECT_EQ(last.gold, most);
    EXPECT_EQ(last.troops, most);
    EXPECT_EQ(last.food, most);
    EXPECT_EQ(last.unemployed, most / 5);  // the largest land's fifth
    // Ann's troops outnumber Bob's: her land stays at the top, his loses 10.
    EXPECT_EQ(after_attack.land, most);
    EXPECT_EQ(after_attack.troops, 0);
    EXPECT_EQ(bob_next_turn.land, 10);
}

}  // namespace
