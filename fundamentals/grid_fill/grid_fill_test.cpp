// grid_fill_test: every element of the grid, in order, one per line.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(GridFill, TheNumbers0To99OnePerLine)
{
    const harness::Outcome outcome = harness::play("");
    std::string expected;
    for (int number = 0; number < 100; ++number) {
        expected += std::to_string(number) + "\n";
    }
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.end(), "exit 0");
}

}  // namespace
