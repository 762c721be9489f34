// conquest_test: what the transcripts beside it cannot show: standard error, and counts
// that climb for a hundred turns to the limits of an int.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "harness.h"

namespace {

struct Status {
    long long food, gold, land, merchants, troops, unemployed;
};

void expect_input_ended(const harness::Outcome& outcome)
{
    EXPECT_EQ(outcome.err, "The input ended before an answer was given.\n");
    EXPECT_EQ(outcome.end(), "exit 1");
}

TEST(Conquest, InputEndingInAGameIsReported)
{
    for (const char* game :
         {"buying_land_both_names_on_one_line.session",
          "hiring_puts_every_unemployed_into_one_trade.session",
          "food_runs_negative_and_is_truncated_toward_zero.session",
          "an_attack_on_equal_troops_moves_no_land_and_kills_all_soldiers.session"}) {
        SCOPED_TRACE(game);
        expect_input_ended(harness::play_transcript(game));
    }
}

TEST(Conquest, AGameWonWritesNothingToStandardError)
{
    for (const char* game : {"player_one_attacks_with_fewer_troops_until_her_land_is_gone.session",
                             "player_two_wins_the_land_of_player_one.session"}) {
        EXPECT_EQ(harness::play_transcript(game).err, "") << game;
    }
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
    const harness::Outcome outcome = harness::play(answers);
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
