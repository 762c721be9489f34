// goblin_caves_test: refusing the quest, and every room with every choice it can meet.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const std::string asks_name = "Brave knight!!! What is your name? \n";

std::string plea(const std::string& name)
{
    return "We are in need of your help " + name +
           ", our village is being over run \n"
           "by the goblins of the northern caves.  Will  you accept the challenge? \n \n"
           "1) yes \n"
           "2) no \n \n";
}

std::string room(const std::string& text) { return text + "\n\n"; }

// The menu of a room, with only what is still in it.
std::string menu(const std::string& monster, const std::string& item)
{
    std::string shown = "What would you like to do? \n\n";
    shown +=
        monster.empty() ? "1)Move to the next room. \n" : "1)Attack the evil " + monster + "\n";
    if (!item.empty()) {
        shown += "2)Pick up the " + item + "\n";
    }
    return shown;
}

std::string slay(const std::string& monster) { return "You slay the deadly " + monster + "\n"; }
std::string pick_up(const std::string& item) { return "You pick up the " + item + "\n"; }

const std::string mouth = room("You enter the mouth of the caves.");
const std::string deeper = room("You adventure deeper into the caves.");
const std::string depths = room("You have reached the depths of the caves.");
const std::string empty_room = menu("", "");

harness::Outcome play(const std::string& answers) { return harness::play(answers); }

TEST(GoblinCaves, EveryNumberButOneRefusesTheQuest)
{
    for (const char* answer : {"2", "0", "7", "-1"}) {
        const harness::Outcome outcome = play(std::string("Arthur\n") + answer + "\n");
        EXPECT_EQ(outcome.out, asks_name + plea("Arthur")) << answer;
        EXPECT_EQ(outcome.end(), "exit 0") << answer;
    }
}

TEST(GoblinCaves, OnlyTheFirstWordOfTheNameIsTaken)
{
    // "Lancelot" meets the yes/no question as bad input and is skipped with a hint.
    const harness::Outcome outcome = play("Sir Lancelot\n2\n");
    EXPECT_EQ(outcome.out, asks_name + plea("Sir"));
    EXPECT_EQ(outcome.err, "Please type a whole number.\n");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(GoblinCaves, EveryRoomAndEveryChoice)
{
    const std::string answers =
        "Arthur 1\n"
        "0 2 2 1 1\n"  // room 1: refused, sword first, 2 with nothing left, goblin, on
        "2 3 1 1\n"    // room 2: 2 where no item lies, refused, wombat, on
        "1 2 1\n";     // room 3: hobgoblin lord, treasure, on
    const harness::Outcome outcome = play(answers);
    EXPECT_EQ(outcome.out,
              asks_name + plea("Arthur") +  //
                  mouth + menu("goblin", "gold sword") + menu("goblin", "gold sword") +
                  pick_up("gold sword") + mouth + menu("goblin", "") + mouth + menu("goblin", "") +
                  slay("goblin") + mouth + empty_room +  //
                  deeper + menu("wombat", "") + deeper + menu("wombat", "") + menu("wombat", "") +
                  slay("wombat") + deeper + empty_room +  //
                  depths + menu("hobgoblin lord.", "treasure horde.") + slay("hobgoblin lord.") +
                  depths + menu("", "treasure horde.") + pick_up("treasure horde.") + depths +
                  empty_room);
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(GoblinCaves, ItemsMayBeLeftBehind)
{
    const harness::Outcome outcome = play("Arthur 1 1 1 1 1 1 1\n");
    EXPECT_EQ(outcome.out,
              asks_name + plea("Arthur") +                                              //
                  mouth + menu("goblin", "gold sword") + slay("goblin") +               //
                  mouth + menu("", "gold sword") +                                      //
                  deeper + menu("wombat", "") + slay("wombat") + deeper + empty_room +  //
                  depths + menu("hobgoblin lord.", "treasure horde.") + slay("hobgoblin lord.") +
                  depths + menu("", "treasure horde."));
    EXPECT_EQ(outcome.end(), "exit 0");
}

}  // namespace
