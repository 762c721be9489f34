// roman_commander_test: battles against armies known in advance through the clock.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

struct Army {
    int archers;
    int catapults;
    int swordsmen;
};

// Germania's army as the program draws it after seeding with `second`.
Army enemy_at(std::time_t second)
{
    const std::vector<int> draws = harness::draws_after_seed(second, 3);
    return {draws[0] % 51 + 20, draws[1] % 41 + 10, draws[2] % 101 + 50};
}

// The first second from 2026-01-01 on whose enemy suits the test.
template <typename Suits>
std::time_t second_where(Suits suits)
{
    return harness::first_second_where([&](std::time_t second) { return suits(enemy_at(second)); });
}

std::string opening(const std::string& name)
{
    return "Welcome Adventurer, what is your name?\n"
           "Well, " +
           name +
           " welcome to the Roman Commander Game.\n"
           "\nYou are the commander of the Roman Army attacking Germania.";
}

std::string status(const Army& roman, const Army& germania)
{
    return "\nYou have " + std::to_string(roman.archers) + " archers, " +
           std::to_string(roman.catapults) + " catapults, and " + std::to_string(roman.swordsmen) +
           " swordsmen.\n" + "\nGermania has " + std::to_string(germania.archers) + " archers, " +
           std::to_string(germania.catapults) + " catapults, and " +
           std::to_string(germania.swordsmen) + " swordsmen.\n";
}

// The sending menu with the options shown, numbered from 1, and the fight option last.
std::string menu(const std::vector<std::string>& kinds)
{
    std::string text;
    int number = 0;
    for (const std::string& kind : kinds) {
        text += "[" + std::to_string(++number) + "] Send " + kind + "\n";
    }
    return text + "[" + std::to_string(++number) + "] Go Fight\n";
}

const std::string full_menu = menu({"Archers", "Catapults", "Swordsmen"});
const std::string ask_archers = "How many archers would you like to send?\n";
const std::string ask_catapults = "How many catapults would you like to send?\n";
const std::string ask_swordsmen = "How many swordsmen would you like to send?\n";
const std::string won = "\nCongratulations, you won!\n";

std::string battle(int archers_lost, int catapults_lost, int swordsmen_lost)
{
    return "\nEntering Battle...\nIt was a long battle. " + std::to_string(archers_lost) +
           " archers died.\n" + std::to_string(catapults_lost) + " catapults died.\n" +
           std::to_string(swordsmen_lost) + " swordsmen died.\n";
}

harness::Outcome play(std::time_t second, const std::string& input)
{
    return harness::play(input, second);
}

const Army smallest_enemy{20, 10, 50};

bool is_smallest(const Army& enemy)
{
    return enemy.archers == 20 && enemy.catapults == 10 && enemy.swordsmen == 50;
}

TEST(RomanCommander, FightingAtOnceCostsGermaniaNothing)
{
    // Against the smallest enemy the player keeps 30 archers, 0 catapults and
    // 40 swordsmen, and catapults are no longer offered.
    const harness::Outcome outcome = play(second_where(is_smallest), "Gaius 4\n");
    EXPECT_EQ(outcome.out,
              opening("Gaius") + status({50, 25, 100}, smallest_enemy) + full_menu +
                  battle(20, 50, 60) + status({30, 0, 40}, smallest_enemy) +
                  menu({"Archers", "Swordsmen"}));
    EXPECT_EQ(outcome.end(), "exit 1");  // the input ended at the menu
}

TEST(RomanCommander, SentKindsLeaveTheMenuAndTheOptionsMoveUp)
{
    // Everything is sent against the smallest enemy, which falls in one battle.
    // 4 is no option once the archers are all sent, so the menu comes again.
    const harness::Outcome outcome = play(second_where(is_smallest), "Gaius 1 50 4 1 25 1 100 1\n");
    const std::string without_archers = menu({"Catapults", "Swordsmen"});
    EXPECT_EQ(outcome.out,
              opening("Gaius") + status({50, 25, 100}, smallest_enemy) + full_menu + ask_archers +
                  without_archers + without_archers + ask_catapults + menu({"Swordsmen"}) +
                  ask_swordsmen + menu({}) + battle(20, 50, 60) + won);
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(RomanCommander, RefusedChoicesAndAmountsChangeNothing)
{
    // Germania keeps few catapults, so the player's archers live through two
    // battles, and enough archers to wipe out the player's swordsmen at once.
    const std::time_t second = second_where([](const Army& enemy) {
        return enemy.catapults <= 12 && enemy.archers >= 34 && enemy.swordsmen >= 130;
    });
    const Army enemy = enemy_at(second);
    // 0, 5 and a word at the menu; 51 and -1 archers; 0 archers keeps the option;
    // 20 archers replace the 10 sent before. Next turn the player sends nothing.
    const harness::Outcome outcome = play(second, "Gaius 0 5 many 1 51 -1 0 1 10 1 20 4\n2\n");
    const Army after_first{enemy.archers, enemy.catapults, enemy.swordsmen - 3 * 20};
    const std::string archers_only = menu({"Archers"});
    EXPECT_EQ(outcome.out,
              opening("Gaius") + status({50, 25, 100}, enemy) + full_menu + full_menu + full_menu +
                  ask_archers + ask_archers + ask_archers + full_menu + ask_archers + full_menu +
                  ask_archers + full_menu +
                  battle(2 * enemy.catapults, enemy.swordsmen, 3 * enemy.archers) +
                  status({50 - 2 * enemy.catapults, 0, 0}, after_first) + archers_only +
                  battle(2 * enemy.catapults, after_first.swordsmen, 3 * enemy.archers) +
                  status({50 - 4 * enemy.catapults, 0, 0}, after_first) + archers_only);
    EXPECT_EQ(outcome.err,
              "Please type a whole number.\nThe input ended before an answer was given.\n");
    EXPECT_EQ(outcome.end(), "exit 1");
}

TEST(RomanCommander, LossesAreReportedAsDealtEvenBeyondTheUnitsThere)
{
    // 50 catapults kill 100 archers where there are only 50.
    const std::time_t second = second_where(
        [](const Army& enemy) { return enemy.catapults == 50 && enemy.archers <= 33; });
    const Army enemy = enemy_at(second);
    const harness::Outcome outcome = play(second, "Gaius 4\n");
    EXPECT_EQ(outcome.out,
              opening("Gaius") + status({50, 25, 100}, enemy) + full_menu +
                  battle(100, enemy.swordsmen, 3 * enemy.archers) +
                  status({0, 0, 100 - 3 * enemy.archers}, enemy) + menu({"Swordsmen"}));
}

}  // namespace
