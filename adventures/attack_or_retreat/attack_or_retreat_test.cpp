// attack_or_retreat_test: the two-option menu, answered at once or after refused numbers.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// Each case feeds its answers to the program and compares the whole output with text built from
// these two pieces, then checks the exit status.
const std::string heading = "Your choices are:\n";
const std::string list = "1)attack\n2)retreat\n";

TEST(AttackOrRetreat, TheMenuUntilAnOptionIsChosen)
{
    // The heading comes once and the list once for each number read: 3, 0 and 2 give three lists.
    const struct {
        const char* answers;
        std::string out;
    } cases[] = {
        {"1\n", heading + list},
        {"2\n", heading + list},
        {"3\n0\n2\n", heading + list + list + list},
        {"-1 99 1\n", heading + list + list + list},
    };
    for (const auto& c : cases) {
        harness::Run run;
        run.input = c.answers;
        const harness::Outcome outcome = harness::run(run);
        EXPECT_EQ(outcome.out, c.out) << c.answers;
        EXPECT_EQ(outcome.end(), "exit 0") << c.answers;
    }
}

}  // namespace
