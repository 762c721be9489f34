// quiver_check_test: the seven lines, with the one shot known from the clock.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// The first second from 2026-01-01 on whose first draw, a score from 0 to 10, is `score`.
std::time_t second_scoring(int score)
{
    return harness::first_second_where([&](std::time_t second) {
        return harness::values_after_seed(second, 1, 0, 10)[0] == score;
    });
}

TEST(QuiverCheck, TheUndrawnShotUsesNoDrawAndTheSecondShotScores)
{
    const std::string first_six =
        "yellow bow created\n"
        "attempting to fire yellow bow\n"
        "yellow has not been drawn and therefore could not fire.\n"
        "drawing the bow\n"
        "The yellow bow has been drawn.\n"
        "attempting to fire yellow bow\n";
    const struct {
        int score;
        const char* shot_line;
    } cases[] = {
        {0, "yellow missed the target!!!\n"},
        {1, "yellow scored 1 points!!!\n"},
        {7, "yellow scored 7 points!!!\n"},
        {10, "yellow scored 10 points!!!\n"},
    };
    for (const auto& shot : cases) {
        harness::Run run;
        run.clock = second_scoring(shot.score);
        const harness::Outcome outcome = harness::run(run);
        EXPECT_EQ(outcome.out, first_six + shot.shot_line) << shot.score;
        EXPECT_EQ(outcome.end(), "exit 0") << shot.score;
    }
}

}  // namespace
