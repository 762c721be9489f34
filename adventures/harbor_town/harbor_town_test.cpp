// harbor_town_test: a stay of hundreds of thousands of moves; the transcripts beside it show
// the four scenes and both endings.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

#include "harness.h"

namespace {

const std::string arrival =
    "Your ship, the BloodWind docks in St. Marie. \n"
    "You get off the ship and are standing on the \n"
    "wharf. \n \n";
const std::string heading = "Your choices are:\n";
const std::string wharf_list =
    "1)Jump In the Water\n"
    "2)Grab a rowboat and row into the sunset.\n"
    "3)Board the BloodWind.\n"
    "4)Head into town\n";
const std::string town_list =
    "1)Head to the wharf\n"
    "2)Enter the tavern.\n"
    "3)Enter the weapons shop.\n"
    "4)Start a fight.\n";
const std::string tavern_list =
    "1)Order a Drink\n"
    "2)Start a rowdy brawl.\n"
    "3)Walk back into the street.\n";
const std::string shop_list =
    "1)Buy a jewel encrusted dagger for 300.\n"
    "2)Buy the beautiful flint-lock musket for 300\n"
    "3)Buy a standard English fighting saber for 100\n"
    "4)Leave the shop.\n";
const std::string wharf = heading + wharf_list;
const std::string town = heading + town_list;
const std::string tavern = heading + tavern_list;
const std::string shop = heading + shop_list;

const std::string rowboat =
    "You grab a little red dingy and row off \n"
    "into the sunset. Oh the glory.\n";

// Sets the stack size that the next program started from this process gets.
class StackLimit {
public:
    explicit StackLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_STACK, &saved_);
        rlimit smaller = saved_;
        smaller.rlim_cur = std::min(bytes, saved_.rlim_max);
        setrlimit(RLIMIT_STACK, &smaller);
    }
    ~StackLimit() { setrlimit(RLIMIT_STACK, &saved_); }
    StackLimit(const StackLimit&) = delete;
    StackLimit& operator=(const StackLimit&) = delete;

private:
    rlimit saved_{};
};

TEST(HarborTown, ALongStayNeedsNoMoreRoomThanAShortOne)
{
    // 40,000 rounds of wharf, town, tavern, town, shop, town: 240,000 moves, then the
    // rowboat. A scene that called the next one would need a stack frame for every move
    // and would overflow the usual 8 MiB stack long before the end.
    const int rounds = 40'000;
    const std::string round_answers = "4\n2\n3\n3\n4\n1\n";
    const std::string round_output = wharf + town + tavern + town + shop + town;
    std::string answers;
    std::string expected = arrival;
    answers.reserve(round_answers.size() * rounds + 2);
    expected.reserve(round_output.size() * rounds + 1000);
    for (int round = 0; round < rounds; ++round) {
        answers += round_answers;
        expected += round_output;
    }
    answers += "2\n";
    expected += wharf + rowboat;

    const StackLimit usual_stack(8 * 1024 * 1024);
    harness::Run run;
    run.input = answers;
    run.time_limit = std::chrono::seconds(50);
    const harness::Outcome outcome = harness::run(run);
    EXPECT_EQ(outcome.end(), "exit 0");
    EXPECT_EQ(harness::first_difference(expected, outcome.out), "");
}

}  // namespace
