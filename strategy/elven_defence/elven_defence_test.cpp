// elven_defence_test: how each answer is echoed, and the hints on standard error; the
// transcripts beside it show the story around the three answers.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// Plays the program with prepared answers and compares its whole output with a story put together
// from fixed pieces, in which only the echoes of the double and float answers vary. Input goes in
// the order int, double, float. Separate checks read standard error for the hints given when an
// answer is skipped.
const std::string opening =
    "The village of the elves is being attacked\n"
    "by dragons. In order to save them you \n"
    "must create each kind of data type warrior to\n"
    "defend the elven city.\n\n"
    "How many int warriors do you want to send out?";
// This text is constant because the program never echoes the int answer.
const std::string after_int =
    "\nLuckily, each int warrior has a strength of 4, \n"
    "which almost defeats the blue dragons.\n"
    "\nQuick! How many double warriors should we send?";

std::string after_double(const std::string& echo)
{
    return "\n" + echo + " double warriors attack the last few blue dragons\n" +
           "They kill 8 blue dragons. All of the blue dragons are now dead.\n\n" +
           "How many float warriors do you send out?";
}

std::string after_float(const std::string& echo)
{
    return "\nEach of the " + echo + " float warriors shoots 4 arrows.\n" +
           "This Is just enough  to kill the green dragons.\n" +
           "Congratulations, you have saved the elves!";
}

// The pieces must match the program byte for byte, including the missing newline at the end.
std::string story(const std::string& double_echo, const std::string& float_echo)
{
    return opening + after_int + after_double(double_echo) + after_float(float_echo);
}

TEST(ElvenDefence, TheIntAnswerChangesNothing)
{
    // Covers zero, both signs and the largest 32-bit int; the later answers stay fixed, so any
    // difference comes from the int.
    for (const char* warriors : {"0", "10", "-5", "+7", "2147483647"}) {
        const harness::Outcome outcome = harness::play(std::string(warriors) + "\n2.5\n3\n");
        EXPECT_EQ(outcome.out, story("2.5", "3")) << warriors;
        EXPECT_EQ(outcome.end(), "exit 0") << warriors;
    }
}

TEST(ElvenDefence, EchoesInSixSignificantDigits)
{
    // The echoes are kept as text because the formatting itself is under test: 1234567 has seven
    // digits, so it is rounded to 1.23457e+06.
    struct Case {
        const char* answer;
        const char* double_echo;  // the answer read as a double
        const char* float_echo;   // the answer read as a float
    };
    const Case cases[] = {
        {"2.5", "2.5", "2.5"},
        {"3", "3", "3"},
        {"0.1", "0.1", "0.1"},  // the float holds 0.100000001..., still 0.1 in 6 digits
        {"1234567", "1.23457e+06", "1.23457e+06"},
        {"16777217", "1.67772e+07", "1.67772e+07"},  // 2^24 + 1: a float stores 2^24
        {"123456", "123456", "123456"},
        {"0.0001", "0.0001", "0.0001"},
        {"0.00001234", "1.234e-05", "1.234e-05"},
        {"-0.5", "-0.5", "-0.5"},
        {".5", "0.5", "0.5"},
        {"5.", "5", "5"},
        {"1e3", "1000", "1000"},
    };
    for (const Case& c : cases) {
        // The same text is given twice, once to be read as a double and once as a float.
        const harness::Outcome outcome =
            harness::play("10\n" + std::string(c.answer) + "\n" + c.answer + "\n");
        EXPECT_EQ(outcome.out, story(c.double_echo, c.float_echo)) << c.answer;
    }
}

TEST(ElvenDefence, SkippedAnswersGetHints)
{
    // Only standard error is compared here, and the order of the hints counts.
    EXPECT_EQ(
        harness::play_transcript("a_float_answer_too_large_for_a_float_is_skipped.session").err,
        "Please type a smaller number.\n");
    EXPECT_EQ(harness::play_transcript("bad_answers_are_skipped.session").err,
              "Please type a whole number.\nPlease type a number.\nPlease type a number.\n");
}

}  // namespace
