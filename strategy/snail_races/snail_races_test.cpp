// snail_races_test: bets and races at fixed seconds, so every winner is known beforehand;
// the transcripts beside it show the menu and a race watched.
#include <gtest/gtest.h>

#include <array>

#include "harness.h"

namespace {

const std::string welcome = "Welcome to the snail races!!!\n";
const std::string menu =
    "Races Menu\n1) Bet on snail 1\n2) Bet on snail 2\n3) Bet on snail 3\n"
    "4) Just Watch\n0) leave the races\n";

std::string money_line(long long dollars)
{
    return "You have " + std::to_string(dollars) + " dollars.\n";
}

std::string race(int winner, const std::string& result)
{
    return "And the snails are off\nLook at them GO!!!\nThe winner is snail " +
           std::to_string(winner) + result + "\n";
}

std::string bet_on(int snail, long long amount, int winner)
{
    const std::string s = std::to_string(snail);
    const std::string result =
        snail == winner ? " You Win!" : " You loose " + std::to_string(amount) + " dollars.";
    return "Snail " + s + " is a good choice!\nHow much would you like to bet on your snail " + s +
           "?" + race(winner, result);
}

// The winner of each race: one draw per race, a snail from 1 to 3.
std::vector<int> winners_at(std::time_t second, int races)
{
    return harness::values_after_seed(second, races, 1, 3);
}

// The first second from 2026-01-01 on at which the first races end as wanted.
std::time_t second_where(const std::vector<bool>& snail_one_wins)
{
    const int races = static_cast<int>(snail_one_wins.size());
    return harness::first_second_where([&](std::time_t second) {
        const std::vector<int> winners = winners_at(second, races);
        for (std::size_t i = 0; i < snail_one_wins.size(); ++i) {
            if ((winners[i] == 1) != snail_one_wins[i]) {
                return false;
            }
        }
        return true;
    });
}

TEST(SnailRaces, LeavingAtTheFirstMenuWritesNothingToStandardError)
{
    EXPECT_EQ(harness::play_transcript("leaving_at_the_first_menu.session").err, "");
}

TEST(SnailRaces, BetsWonAndLost)
{
    // Every bet is on snail 1. The money has no bounds of its own, but it stops at
    // the limits of a 32-bit number instead of overflowing.
    struct Bet {
        long long amount;
        bool wins;
        long long money_after;
    };
    const long long most = 2147483647;
    const long long least = -2147483648LL;
    const std::vector<std::vector<Bet>> games = {
        {{50, true, 300}, {50, false, 250}},
        {{0, true, 200}, {0, false, 200}},
        {{-30, true, 140}, {-30, false, 170}},
        {{500, false, -300}, {100, true, -100}},
        {{most, true, most}, {1, true, most}},
        {{least, false, most}},
        {{least, true, least}},
        {{most, false, 200 - most}, {most, false, least}, {5, false, least}},
    };
    for (const std::vector<Bet>& game : games) {
        std::vector<bool> wins;
        for (const Bet& bet : game) {
            wins.push_back(bet.wins);
        }
        const std::time_t second = second_where(wins);
        const std::vector<int> winners = winners_at(second, static_cast<int>(game.size()));
        std::string answers;
        std::string expected = welcome + money_line(200) + menu;
        for (std::size_t i = 0; i < game.size(); ++i) {
            answers += "1 " + std::to_string(game[i].amount) + "\n";
            expected +=
                bet_on(1, game[i].amount, winners[i]) + money_line(game[i].money_after) + menu;
        }
        const harness::Outcome outcome = harness::play(answers + "0\n", second);
        EXPECT_EQ(outcome.out, expected) << answers;
        EXPECT_EQ(outcome.end(), "exit 0") << answers;
    }
}

TEST(SnailRaces, EachRaceMakesOneDrawFromTheClockSeed)
{
    // Three hundred races watched at one fixed second: the winners are the draws
    // of the generator seeded with that second, one per race, and each snail wins
    // about one race in three.
    const std::time_t second = 1767225600 + 12345;
    const int races = 300;
    std::string answers;
    for (int i = 0; i < races; ++i) {
        answers += "4\n";
    }
    const harness::Outcome outcome = harness::play(answers + "0\n", second);
    std::string expected = welcome + money_line(200) + menu;
    std::array<int, 4> wins{};
    for (const int winner : winners_at(second, races)) {
        expected += race(winner, " You loose 0 dollars.") + money_line(200) + menu;
        ++wins[static_cast<std::size_t>(winner)];
    }
    EXPECT_EQ(outcome.out, expected);
    for (int snail = 1; snail <= 3; ++snail) {
        EXPECT_GT(wins[static_cast<std::size_t>(snail)], 70) << snail;
        EXPECT_LT(wins[static_cast<std::size_t>(snail)], 130) << snail;
    }
}

TEST(SnailRaces, AWordAsTheBetGetsAHintAndEndedInputIsReported)
{
    const harness::Outcome outcome =
        harness::play_transcript("a_word_as_the_bet_is_skipped_then_the_input_ends.session");
    EXPECT_EQ(outcome.err,
              "Please type a whole number.\nThe input ended before an answer was given.\n");
}

}  // namespace
