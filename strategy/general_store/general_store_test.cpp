// general_store_test: purchases, refusals once the money runs out, and the inventory.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

std::string screen(int dollars)
{
    return "Welcome to the store.\nYou have " + std::to_string(dollars) +
           " dollars.\n\nWhat would you like to do?\n"
           "[1]Buy a Clown ($2)\n[2]Buy a Cracker Jack ($6)\n[3]Buy a Camel ($9)\n"
           "[4]View your inventory\n[5]Leave\n";
}

const std::string sorry = "\nSorry, you don't have enough money.\n\n";

harness::Outcome shop(const std::string& answers) { return harness::play(answers); }

TEST(GeneralStore, LeavingAtOnce)
{
    const harness::Outcome outcome = shop("5\n");
    EXPECT_EQ(outcome.out, screen(20) + "See ya!");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(GeneralStore, ChoicesOutsideTheMenuShowTheWholeScreenAgain)
{
    const harness::Outcome outcome = shop("0 6 -1 5\n");
    EXPECT_EQ(outcome.out, screen(20) + screen(20) + screen(20) + screen(20) + "See ya!");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(GeneralStore, AnEmptyInventoryIsOneEmptyLine)
{
    const harness::Outcome outcome = shop("4 5\n");
    EXPECT_EQ(outcome.out, screen(20) + "\n" + screen(20) + "See ya!");
}

TEST(GeneralStore, TwoCamelsThenEveryPurchaseIsRefused)
{
    // The Cracker Jack costs more than the 2 dollars left; its price is taken all
    // the same, so even the Clown is refused afterwards.
    const harness::Outcome outcome = shop("3 3 4 2 1 4 5\n");
    EXPECT_EQ(outcome.out,
              screen(20) + "You bought a Camel\n" + screen(11) + "You bought a Camel\n" +
                  screen(2) + "Camel\nCamel\n\n" + screen(2) + sorry + screen(0) + sorry +
                  screen(0) + "Camel\nCamel\n\n" + screen(0) + "See ya!");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(GeneralStore, TenClownsSpendExactlyTwentyDollars)
{
    std::string answers;
    std::string expected = screen(20);
    for (int clown = 1; clown <= 10; ++clown) {
        answers += "1\n";
        expected += "You bought a Clown\n" + screen(20 - 2 * clown);
    }
    answers += "1\n4\n5\n";
    expected += sorry + screen(0);
    for (int clown = 1; clown <= 10; ++clown) {
        expected += "Clown\n";
    }
    expected += "\n" + screen(0) + "See ya!";
    const harness::Outcome outcome = shop(answers);
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(GeneralStore, BadAndEndedInput)
{
    // A word is skipped with a hint and the shop goes on; the end of the input
    // at the menu ends the program with status 1.
    const harness::Outcome outcome = shop("camel 3\n");
    EXPECT_EQ(outcome.out, screen(20) + "You bought a Camel\n" + screen(11));
    EXPECT_EQ(outcome.err,
              "Please type a whole number.\nThe input ended before an answer was given.\n");
    EXPECT_EQ(outcome.end(), "exit 1");
}

}  // namespace
