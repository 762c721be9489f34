// target_duel_test: whole duels at seconds whose draws give each result.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "harness.h"

namespace {

// The four shots of a duel, in the order they are fired: red, blue, red, blue.
using Scores = std::array<int, 4>;

// Each shot scores from 0 to 10.
Scores scores_at(std::time_t second)
{
    // The four draws cover a whole duel: making a bow seeds the generator, while copying a bow,
    // drawing it and announcing it use no random value.
    const std::vector<int> draws = harness::values_after_seed(second, 4, 0, 10);
    return {draws[0], draws[1], draws[2], draws[3]};
}

// The first second from 2026-01-01 on whose shots suit the test.
std::time_t second_where(const std::function<bool(const Scores&)>& suits)
{
    return harness::first_second_where(
        [&](std::time_t second) { return suits(scores_at(second)); });
}

std::string shot_line(const std::string& colour, int score)
{
    // A score of 0 has wording of its own, matching the branch in Bow::fire.
    if (score == 0) {
        return colour + " missed the target!!!\n";
    }
    return colour + " scored " + std::to_string(score) + " points!!!\n";
}

std::string rounds_text(const Scores& scores)
{
    std::string text;
    for (int round = 0; round < 2; ++round) {
        text += "now on round " + std::to_string(round + 1) + ".\n";
        // Both bows are announced as drawn before either shoots, and again in round two although
        // they are still drawn from round one.
        text += "The red bow has been drawn.\nThe blue bow has been drawn.\n";
        // Red takes the even places and blue the odd ones: round 0 uses scores 0 and 1, round 1
        // uses 2 and 3.
        text += shot_line("red", scores[static_cast<std::size_t>(2 * round)]);
        text += shot_line("blue", scores[static_cast<std::size_t>(2 * round + 1)]);
    }
    return text;
}

// The space before each newline is part of what the program writes, and the comparison is exact.
const std::string tie = "We have a tie!!! \n";
const std::string red_wins = "red wins her hand!! \n";
const std::string blue_wins = "blue wins her hand!! \n";

TEST(TargetDuel, TheTotalsDecideTheResult)
{
    struct Case {
        const char* name;
        std::function<bool(const Scores&)> suits;
        const std::string& result;
    };
    // The program compares means, the cases compare totals. Over two rounds these agree, because
    // halves are exact in a float: 3 and 4 against 5 and 2 gives 3.5 on both sides.
    const Case cases[] = {
        {"equal totals from different shots",
         [](const Scores& s) { return s[0] + s[2] == s[1] + s[3] && s[0] != s[1]; },
         tie},
        {"four misses",
         [](const Scores& s) {
             return s == Scores{0, 0, 0, 0};
         },
         tie},
        {"red one point ahead",
         [](const Scores& s) { return s[0] + s[2] == s[1] + s[3] + 1; },
         red_wins},
        {"blue one point ahead",
         [](const Scores& s) { return s[0] + s[2] + 1 == s[1] + s[3]; },
         blue_wins},
        {"red 10 and 10, blue 0 and 10",
         [](const Scores& s) {
             return s == Scores{10, 0, 10, 10};
         },
         red_wins},
        {"red 0 and 0, blue 0 and 1",
         [](const Scores& s) {
             // The means are 0 and 0.5, so a mean cut down to a whole number would turn this win
             // into a tie.
             return s == Scores{0, 0, 0, 1};
         },
         blue_wins},
    };
    for (const Case& duel : cases) {
        const std::time_t second = second_where(duel.suits);
        // The 7 answers the read that closes the program; it has no part in the result.
        const harness::Outcome outcome = harness::play("7\n", second);
        EXPECT_EQ(outcome.out, rounds_text(scores_at(second)) + duel.result) << duel.name;
        EXPECT_EQ(outcome.end(), "exit 0") << duel.name;
    }
}

TEST(TargetDuel, TheClosingNumberOnlyWaits)
{
    const std::time_t second =
        second_where([](const Scores& s) { return s[0] + s[2] == s[1] + s[3]; });
    const std::string whole_duel = rounds_text(scores_at(second)) + tie;
    // Ended input, a bad item before a number, and a number all end the program normally.
    for (const char* input : {"", "go 3\n", "-4\n"}) {
        // For "go 3" the hint about "go" goes to standard error, so standard output stays the same
        // for all three inputs.
        const harness::Outcome outcome = harness::play(input, second);
        EXPECT_EQ(outcome.out, whole_duel) << input;
        EXPECT_EQ(outcome.end(), "exit 0") << input;
    }
}

}  // namespace
