// minefield_test: the answers to the opening question that the transcripts beside it show
// once: every way of typing no declines alike, every other word starts the walk alike.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(Minefield, NoAndNoCapitalisedDecline)
{
    const harness::Outcome declined = harness::play_transcript("declining.session");
    for (const char* answer : {"No\n", "  No  \n"}) {
        const harness::Outcome outcome = harness::play(answer);
        EXPECT_EQ(outcome.out, declined.out) << answer;
        EXPECT_EQ(outcome.end(), "exit 0") << answer;
    }
}

TEST(Minefield, AnyOtherWordStartsTheWalk)
{
    // The input ends at the first menu, so the program stops there with status 1.
    const harness::Outcome started =
        harness::play_transcript("any_other_word_starts_the_walk.session");
    for (const char* answer : {"yes\n", "NO\n", "n\n", "nO\n"}) {
        const harness::Outcome outcome = harness::play(answer);
        EXPECT_EQ(outcome.out, started.out) << answer;
        EXPECT_EQ(outcome.end(), "exit 1") << answer;
        EXPECT_NE(outcome.err.find("input ended"), std::string::npos) << answer;
    }
}

}  // namespace
