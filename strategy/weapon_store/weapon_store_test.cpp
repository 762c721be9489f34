// weapon_store_test: the purse after each number of broadswords, and the hints on standard
// error for what the transcripts beside it refuse.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// The exact output up to the first count. The typed name is not echoed, so its greeting follows
// the question on the same line. The 51.194 is 8 silver / 6.7 = 1.19403, plus 50, printed with six
// significant digits.
const std::string opening =
    "Welcome to the weapon store, noble knight. Come to equip the army again?\n"
    "What is your name? "
    "Well then, Sir Galahad, Let's get shopping!\n"
    "You have 50 gold pieces and 8 silver.\n"
    "That is equal to 51.194 gold.\n"
    "How many broadswords would you like to buy? (3.6 gold each)";

std::string closing(const std::string& gold_left, const std::string& gold,
                    const std::string& silver)
{
    return "\nThank you. You have " + gold_left + " left." + "That is equal to " + gold +
           " gold and " + silver + " silver. \n" +
           "Thank you for shopping at the Weapon Store. Have a nice day, Sir Galahad";
}

TEST(WeaponStore, ThePurseAfterEachCount)
{
    struct Case {
        const char* count;
        const char* gold_left;
        const char* gold;
        const char* silver;
    };
    // Count 13 costs 46.8, so 51.19403 falls to 4.39403: 4 whole gold, and 0.39403 * 6.7 = 2.64
    // gives 2 silver. In the last row about -235874.8 prints rounded as -235875, while truncation
    // gives -235874.
    const Case cases[] = {
        {"0", "51.194", "51", "1"},
        {"1", "47.594", "47", "3"},
        {"2", "43.994", "43", "6"},
        {"10", "15.194", "15", "1"},
        {"13", "4.39403", "4", "2"},
        {"14", "0.794032", "0", "5"},
        // More than the purse holds: both parts negative, truncated toward zero.
        {"15", "-2.80597", "-2", "-5"},
        // The largest count the store takes.
        {"65535", "-235875", "-235874", "-5"},
    };
    for (const Case& c : cases) {
        const harness::Outcome outcome = harness::play(std::string("Galahad\n") + c.count + "\n");
        EXPECT_EQ(outcome.out, opening + closing(c.gold_left, c.gold, c.silver)) << c.count;
        EXPECT_EQ(outcome.err, "") << c.count;
        EXPECT_EQ(outcome.end(), "exit 0") << c.count;
    }
}

TEST(WeaponStore, RefusedCountsGetHints)
{
    // 65536 and -1 do not fit an unsigned 16-bit count.
    const harness::Outcome outcome =
        harness::play_transcript("counts_outside_sixteen_bits_are_skipped.session");
    // One hint for each refused count. play_transcript has already thrown if standard output or a
    // recorded end differed, so only standard error is left to compare.
    EXPECT_EQ(outcome.err,
              "Please type a whole number from 0 to 65535.\n"
              "Please type a whole number from 0 to 65535.\n");

    const harness::Outcome named =
        harness::play_transcript("a_second_word_of_the_name_is_read_as_the_count.session");
    // The second word of the name is still unread when the count is asked for, so it is refused
    // there as a number.
    EXPECT_NE(named.err.find("whole number"), std::string::npos);
}

TEST(WeaponStore, InputEndingBeforeTheCountIsReported)
{
    EXPECT_EQ(harness::play_transcript("input_ending_before_the_count.session").err,
              "The input ended before an answer was given.\n");
}

}  // namespace
