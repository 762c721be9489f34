// honour_tests_test: each of the four endings, and answers that are not 0 or 1.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const std::string welcome =
    "Welcome to the Three Tests of Honour.\n"
    "An evil wizard has kidnapped a damsel and it is up to you to rescue her.\n"
    "He says you must pass the three tests of honour in his Labyrinth of Doom.";
const std::string gold =
    "\n\nYou enter the first room. \n"
    "It is full of so much gold you can hardly believe it. \n"
    "Do you take the gold (1 for yes, 0 for No)? ";
const std::string diamonds =
    "Congratulations, you have passed the first test of honour!\n\n"
    "You move into the second room. It is full of sparkling diamonds\n"
    "Do you take the diamonds (1 for yes, 0 for No)? ";
const std::string peasant =
    "Congratulations, you have passed the first and second test of honour.\n\n"
    "You enter the third room. \n"
    "A poor peasant is being attacked by a dragon!\n"
    "Do you ignore the peasant and move on (1 for yes, 0 for No)?";
const std::string kept_gold =
    "\nYou keep the gold, but you have failed the first test. \nGame Over.\n\n";
const std::string took_diamonds =
    "You take the diamonds, but you have failed the second test.\n"
    "You have proven your greed. \nGame Over.\n\n";
const std::string burnt =
    "\nAs you sneak by, the dragon turns his attention to you.\n"
    "He burns you to a crisp with one breath. You are dead.\nGame Over.\n\n";
const std::string happy_end =
    "Congratulations, you have passed all three tests!\n\n"
    "You exit the labyrinth and confront the evil wizard.\n\n"
    "He tries to turn you into a frog, but you manage to evade.\n"
    "With one swing of your sword it is over.\n\n"
    "You and the damsel live happily ever after.\n\n"
    "The End.\n\n";

harness::Outcome play(const std::string& answers) { return harness::play(answers); }

TEST(HonourTests, EachEnding)
{
    const struct {
        const char* answers;
        std::string out;
    } cases[] = {
        {"1\n", welcome + gold + kept_gold},
        {"0\n1\n", welcome + gold + diamonds + took_diamonds},
        {"0\n0\n1\n", welcome + gold + diamonds + peasant + burnt},
        {"0\n0\n0\n", welcome + gold + diamonds + peasant + happy_end},
    };
    for (const auto& c : cases) {
        const harness::Outcome outcome = play(c.answers);
        EXPECT_EQ(outcome.out, c.out) << c.answers;
        EXPECT_EQ(outcome.err, "") << c.answers;
        EXPECT_EQ(outcome.end(), "exit 0") << c.answers;
    }
}

TEST(HonourTests, OnlyZeroAndOneAreAnswers)
{
    // 2, -1 and yes are skipped with a hint each; the story goes on as if they were not typed.
    const harness::Outcome outcome = play("2\n0\nyes\n0\n-1\n1\n");
    EXPECT_EQ(outcome.out, welcome + gold + diamonds + peasant + burnt);
    const std::string hint = "Please type 1 for yes or 0 for no.\n";
    EXPECT_EQ(outcome.err, hint + hint + hint);
    EXPECT_EQ(outcome.end(), "exit 0");
}

}  // namespace
