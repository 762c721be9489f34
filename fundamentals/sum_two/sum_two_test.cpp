// sum_two_test: sums of two 32-bit numbers, including the ones that wrap around.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

std::string dialogue_with_sum(const std::string& sum)
{
    return "Enter the first value to be summed: \nEnter the second: \nThe sum is: " + sum + "\n";
}

TEST(SumTwo, SumsWrapAroundIn32Bits)
{
    const struct {
        const char* typed;
        const char* sum;
    } cases[] = {
        {"3\n4\n", "7"},
        {"-5\n5\n", "0"},
        {"2147483647\n1\n", "-2147483648"},
        {"-2147483648\n-1\n", "2147483647"},
        {"2147483647\n2147483647\n", "-2"},
        {"-2147483648\n-2147483648\n", "0"},
        {"3 4\n", "7"},  // both on one line: the second read takes the waiting number
    };
    for (const auto& c : cases) {
        const harness::Outcome outcome = harness::play(c.typed);
        EXPECT_EQ(outcome.out, dialogue_with_sum(c.sum)) << c.typed;
        EXPECT_EQ(outcome.end(), "exit 0") << c.typed;
    }
}

}  // namespace
