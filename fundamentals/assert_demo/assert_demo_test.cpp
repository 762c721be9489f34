// assert_demo_test: the failed assertion is reported on standard error and aborts the program.
#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

// This build defines NDEBUG (optimised with debug information), so the test also shows
// that the assertion survives it.
TEST(AssertDemo, ReportsTheConditionFileAndLineThenAborts)
{
    const harness::Outcome outcome = harness::play("");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.end(), "signal SIGABRT");
    EXPECT_NE(outcome.err.find("5>6"), std::string::npos) << outcome.err;
    // The file as the collection names it, not by the folder it was built in, then its
    // line: "fundamentals/assert_demo/main.cpp:6:" or "..., file fundamentals/...main.cpp, line 6".
    EXPECT_TRUE(std::regex_search(
        outcome.err, std::regex(R"(\sfundamentals[/\\]assert_demo[/\\]main\.cpp\D+6\b)")))
        << outcome.err;
}

}  // namespace
