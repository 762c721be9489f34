// roman_commander_test: what the transcripts beside it cannot show: the hint and the
// report of ended input on standard error.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(RomanCommander, AWordGetsAHintAndEndedInputIsReported)
{
    const harness::Outcome outcome =
        harness::play_transcript("refused_choices_and_amounts_change_nothing.session");
    EXPECT_EQ(outcome.err,
              "Please type a whole number.\nThe input ended before an answer was given.\n");
}

}  // namespace
