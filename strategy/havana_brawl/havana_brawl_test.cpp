// havana_brawl_test: the share of the coins for every kind of crowd, and the closing word;
// the transcripts beside it show the whole story.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const std::string opening =
    "You are a pirate and are walking along in the crime filled \n"
    "city of Havana (in 1789).  How many of your pirate buddies \n"
    "do you bring along? (lots)\n";

std::string battle(const std::string& survivors)
{
    return "Suddenly 10 musketeers jump out from the local tavern and \n"
           "draw their swords. 10 musketeers and 10 pirates die in the \n"
           "battle.  There are only " +
           survivors + " pirates left.\n\n";
}

std::string share(const std::string& each, const std::string& left_over)
{
    return "They drop 107 gold coins.  That is " + each + " gold coins each.\n" +
           "There is a big drunken brawl for the last " + left_over + " coins.";
}

TEST(HavanaBrawl, DivisionTruncatesTowardZeroAndTheRemainderKeepsTheSignOf107)
{
    struct Case {
        const char* buddies;
        const char* left;
        const char* each;
        const char* left_over;
    };
    const Case cases[] = {
        {"19", "10", "10", "7"},
        {"20", "11", "9", "8"},
        {"116", "107", "1", "0"},
        {"200", "191", "0", "107"},
        {"5", "-4", "-26", "3"},
        {"8", "-1", "-107", "0"},
        {"10", "1", "107", "0"},
        {"-2147483639", "-2147483648", "0", "107"},
        {"2147483647", "2147483638", "0", "107"},
    };
    for (const Case& c : cases) {
        const harness::Outcome outcome = harness::play(std::string(c.buddies) + "\nbye\n");
        EXPECT_EQ(outcome.out, opening + battle(c.left) + share(c.each, c.left_over)) << c.buddies;
        EXPECT_EQ(outcome.end(), "exit 0") << c.buddies;
    }
}

TEST(HavanaBrawl, ACrowdTooFarBelowZeroGetsAHint)
{
    // Nine fewer than these would not fit in an int.
    const harness::Outcome outcome =
        harness::play_transcript("a_crowd_too_far_below_zero_is_asked_for_again.session");
    EXPECT_EQ(outcome.err,
              "Please type a whole number from -2147483639 to 2147483647.\n"
              "Please type a whole number from -2147483639 to 2147483647.\n");
}

TEST(HavanaBrawl, TheStoryWaitsForTheClosingWord)
{
    // The input stays open after the number: the program must still be waiting
    // at the end of the story when the time is up.
    harness::Run run;
    run.dialogue = {{opening, "19\n"},
                    {battle("10") + share("10", "7") + "(never written)", "arr\n"}};
    run.time_limit = std::chrono::milliseconds(1500);
    const harness::Outcome outcome = harness::run(run);
    EXPECT_EQ(outcome.out, opening + battle("10") + share("10", "7"));
    EXPECT_EQ(outcome.end(), "timed out");
}

TEST(HavanaBrawl, EndedInputAtTheClosingWordEndsTheStoryNormally)
{
    for (const char* input : {"19\n", "19   \n\n", "9\n"}) {
        const harness::Outcome outcome = harness::play(input);
        EXPECT_EQ(outcome.end(), "exit 0") << input;
        EXPECT_EQ(outcome.err, "") << input;
    }
}

}  // namespace
