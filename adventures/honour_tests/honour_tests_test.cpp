// honour_tests_test: what the transcripts beside it cannot show: standard error, which
// stays empty for good answers and holds one hint for each answer that is not 0 or 1.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(HonourTests, GoodAnswersGiveNoHints)
{
    for (const char* ending : {"keeping_the_gold.session",
                               "taking_the_diamonds.session",
                               "ignoring_the_peasant.session",
                               "passing_all_three_tests.session"}) {
        EXPECT_EQ(harness::play_transcript(ending).err, "") << ending;
    }
}

TEST(HonourTests, EachAnswerOtherThanZeroOrOneGetsAHint)
{
    // 2, yes and -1 are skipped; the story goes on as if they were not typed.
    const harness::Outcome outcome =
        harness::play_transcript("only_zero_and_one_are_answers.session");
    const std::string hint = "Please type 1 for yes or 0 for no.\n";
    EXPECT_EQ(outcome.err, hint + hint + hint);
}

}  // namespace
