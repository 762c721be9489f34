// harbor_town_test: the four scenes, both endings, and a stay of hundreds of thousands of moves.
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

const std::string water =
    "You jump in to the water. Suddenly you \n"
    "hear laughing and realize that you forgot \n"
    "to take off your clothes. You emerge \n"
    "from the water sopping wet. \n";
const std::string street_brawl = "You start a nice healthy brawl in \nthe street.\n";
const std::string drink = "You order a drink call \"Mikes\"\n";
const std::string tavern_brawl = "You start a nice rowdy fight.\n";
const std::string dagger =
    "You purchase a dagger and slip it into\n"
    "you pocket after paying the scrawny man \n"
    "across the counter \n";
const std::string musket =
    "After paying for the musket you try it\n"
    "out and it works perfectly!!! \n";
const std::string saber =
    "After taking it for a couple test swings \n"
    "you realize that it wasn't even worth the \n"
    "gold you paid for it \n";
const std::string rowboat =
    "You grab a little red dingy and row off \n"
    "into the sunset. Oh the glory.\n";
const std::string reboard =
    "You re-board the BloodWind and wait for \n"
    "your mates to return after having fun. \n";

harness::Outcome play(const std::string& answers,
                      std::chrono::milliseconds time_limit = std::chrono::seconds(10))
{
    harness::Run run;
    run.input = answers;
    run.time_limit = time_limit;
    return harness::run(run);
}

TEST(HarborTown, BothEndingsLeaveFromTheWharf)
{
    const struct {
        const char* answers;
        std::string ending;
    } cases[] = {{"2\n", rowboat}, {"3\n", reboard}};
    for (const auto& c : cases) {
        const harness::Outcome outcome = play(c.answers);
        EXPECT_EQ(outcome.out, arrival + wharf + c.ending) << c.answers;
        EXPECT_EQ(outcome.end(), "exit 0") << c.answers;
    }
}

TEST(HarborTown, EveryOptionOfEveryScene)
{
    // Numbers outside a menu show its list again without the heading; 4 is outside the
    // tavern's three options. Repeated purchases write the same text each time.
    const std::string answers =
        "0 5 1 4 "        // wharf: refused twice, the water, into town
        "-1 4 2 "         // town: refused, a brawl, the tavern
        "4 1 2 3 "        // tavern: refused, a drink, a brawl, back to the street
        "3 9 1 1 2 3 4 "  // town to the shop: refused, dagger twice, musket, saber, leave
        "1 3\n";          // town to the wharf, re-board
    const harness::Outcome outcome = play(answers);
    EXPECT_EQ(outcome.out,
              arrival + wharf + wharf_list + wharf_list + water + wharf +  //
                  town + town_list + street_brawl + town +                 //
                  tavern + tavern_list + drink + tavern + tavern_brawl + tavern + town + shop +
                  shop_list + dagger + shop + dagger + shop + musket + shop + saber + shop + town +
                  wharf + reboard);
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(HarborTown, APathThroughAllFourScenesEndsByRowboat)
{
    // wharf, town, tavern, town, weapons shop, town, wharf, rowboat
    const harness::Outcome outcome = play("4\n2\n3\n3\n4\n1\n2\n");
    EXPECT_EQ(outcome.out, arrival + wharf + town + tavern + town + shop + town + wharf + rowboat);
    EXPECT_EQ(outcome.end(), "exit 0");
}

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
    const harness::Outcome outcome = play(answers, std::chrono::seconds(50));
    EXPECT_EQ(outcome.end(), "exit 0");
    EXPECT_EQ(harness::first_difference(expected, outcome.out), "");
}

}  // namespace
