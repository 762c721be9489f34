// general_store_test: what the transcripts beside it cannot show: the hint and the
// report of ended input on standard error.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(GeneralStore, AWordGetsAHintAndEndedInputIsReported)
{
    const harness::Outcome outcome =
        harness::play_transcript("a_word_is_skipped_and_ended_input_stops_the_shop.session");
    EXPECT_EQ(outcome.err,
              "Please type a whole number.\nThe input ended before an answer was given.\n");
}

}  // namespace
