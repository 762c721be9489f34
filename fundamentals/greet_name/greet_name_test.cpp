// greet_name_test: the greeting uses the first word typed, wherever it stands.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(GreetName, GreetsTheFirstWordWithNothingAfterIt)
{
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {
        {"Wanderer\n", "Wanderer"},
        {"Grey Wanderer\n", "Grey"},
        {"   \n\n\t  Wanderer   \n", "Wanderer"},
        {"Wanderer", "Wanderer"},  // the input ends right after the word
    };
    for (const auto& c : cases) {
        const harness::Outcome outcome = harness::play(c.typed);
        EXPECT_EQ(outcome.out, std::string("What is your name?\nHello ") + c.name) << c.typed;
        EXPECT_EQ(outcome.end(), "exit 0") << c.typed;
    }
}

TEST(GreetName, EndedInputGreetsNobody)
{
    const harness::Outcome outcome = harness::play("  \n");
    EXPECT_EQ(outcome.out, "What is your name?");
    EXPECT_EQ(outcome.end(), "exit 1");
}

}  // namespace
