// number_guess_test: games against a secret number known from the fixed clock.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const std::string welcome =
    "Welcome to the number guessing game!!! \n"
    "I have picked a number between 1 and 100. \n \n";
const std::string question = "What would you like to guess? \n";
const std::string too_low = "\nYou guessed to low!!! \n \n";
const std::string too_high = "\nYou guessed to high!!! \n \n";

// A second whose secret number lies between 2 and 99, so guesses on both sides exist.
const std::time_t second = harness::first_second_where([](std::time_t candidate) {
    const int secret = harness::draws_after_seed(candidate, 1)[0] % 100 + 1;
    return secret > 1 && secret < 100;
});
const int secret = harness::draws_after_seed(second, 1)[0] % 100 + 1;

harness::Outcome play(const std::string& guesses)
{
    return harness::play(guesses, second);
}

TEST(NumberGuess, ARightFirstGuessTakesOneGuess)
{
    const harness::Outcome outcome = play(std::to_string(secret) + "\n");
    EXPECT_EQ(outcome.out, welcome + question + "\nYou guessed it!!! \nIt took you 1 guesses.");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(NumberGuess, WrongGuessesGetHintsAndCountWithTheRightOne)
{
    // 0 and 101 lie outside 1 to 100 and are answered like any other guess.
    const std::string guesses =
        "0\n101\n" + std::to_string(secret - 1) + "\n" + std::to_string(secret) + "\n";
    const harness::Outcome outcome = play(guesses);
    EXPECT_EQ(outcome.out,
              welcome + question + too_low + question + too_high + question + too_low + question +
                  "\nYou guessed it!!! \nIt took you 4 guesses.");
    EXPECT_EQ(outcome.end(), "exit 0");
}

}  // namespace
