// goblin_caves_test: what the transcripts beside it cannot show: the numbers that refuse
// the quest alike, and the hint on standard error.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(GoblinCaves, EveryNumberButOneRefusesTheQuest)
{
    const harness::Outcome refused = harness::play_transcript("refusing_the_quest.session");
    for (const char* answer : {"0", "7", "-1"}) {
        const harness::Outcome outcome = harness::play(std::string("Arthur\n") + answer + "\n");
        EXPECT_EQ(outcome.out, refused.out) << answer;
        EXPECT_EQ(outcome.end(), "exit 0") << answer;
    }
}

TEST(GoblinCaves, TheSecondWordOfTheNameIsSkippedWithAHint)
{
    // "Lancelot" meets the yes/no question as bad input.
    const harness::Outcome outcome =
        harness::play_transcript("only_the_first_word_of_the_name_is_taken.session");
    EXPECT_EQ(outcome.err, "Please type a whole number.\n");
}

}  // namespace
