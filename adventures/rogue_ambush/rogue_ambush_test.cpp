// rogue_ambush_test: each of the three actions, chosen after numbers the menu refuses.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// The expected output is put together from the opening, the repeated question and the ending of
// the chosen action, then compared with everything the program prints.
const std::string ambush =
    "Your party is adventuring through hills outside of Que'll \n"
    "when suddenly you are ambushed by rouges!!! \n \n";
const std::string question =
    "What action would you like to take? \n"
    " 1) Attack the evil rouges!!! \n"
    " 2) Run from the onslaught  \n"
    " 3) Try to talk to the rouges \n";

TEST(RogueAmbush, EachActionAfterRefusedNumbers)
{
    const struct {
        const char* action;
        std::string outcome;
    } cases[] = {
        {"1",
         "The battle drags into the night and by sunset no one knows \n"
         "who is still alive!\n"},
        {"2", "You run from the rouges into the trees never to see them again.\n"},
        // The story ends with the space after the last line break.
        {"3",
         "You try talking to them but they seem unlikely to listen. \n"
         "They take all your money and depart happy and you poor.\n "},
    };
    for (const auto& c : cases) {
        harness::Run run;
        // 0 and 4 lie just outside the accepted range of 1 to 3, and -1 is a negative number; each
        // makes the program ask again.
        run.input = std::string("0\n4\n-1\n") + c.action + "\n";
        const harness::Outcome outcome = harness::run(run);
        // Four questions: one for each refused number and one that the valid action answers. The
        // opening is printed before the loop, so it appears once.
        EXPECT_EQ(outcome.out, ambush + question + question + question + question + c.outcome)
            << "action " << c.action;
        EXPECT_EQ(outcome.end(), "exit 0") << "action " << c.action;
    }
}

}  // namespace
