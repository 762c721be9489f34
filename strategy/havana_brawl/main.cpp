// havana_brawl: a pirate, some buddies, ten musketeers and 107 gold coins to share.
// Shows integer division and remainder: the whole coins each survivor gets
// and the coins that are left over, with negative numbers included.
#include <iostream>
#include <limits>

#include "console.h"

constexpr int gold_coins = 107;

// The smallest answer whose survivors (nine fewer) still fit in an int.
constexpr int fewest_buddies = std::numeric_limits<int>::min() + 9;

// Reads the number of buddies. An answer so far below zero that taking nine
// from it would leave the range of an int is skipped like any number that is
// out of range, with a hint, and the next answer is read.
int read_buddies() { return read_int_between(fewest_buddies, std::numeric_limits<int>::max()); }

int main()
{
    std::cout << "You are a pirate and are walking"
              << " along in the crime filled " << std::endl
              << "city of Havana (in 1789).  "
              << "How many of your pirate buddies " << std::endl
              << "do you bring along? (lots)" << std::endl;

    const int pirates = read_buddies();
    // The buddies and the player, less the ten who die.
    const int survivors = pirates - 9;

    std::cout << "Suddenly 10 musketeers jump out "
              << "from the local tavern and " << std::endl
              << "draw their swords. "
              << "10 musketeers and 10 pirates die in the " << std::endl
              << "battle.  There are only " << survivors << " pirates left." << std::endl
              << std::endl;

    if (survivors == 0) {
        // Nobody to divide by: the coins stay where they fell.
        std::cout << "There is nobody left to share the " << gold_coins << " gold coins with.";
    } else {
        // Integer division truncates toward zero; the remainder has the sign of 107.
        std::cout << "They drop " << gold_coins << " gold coins.  That is "
                  << gold_coins / survivors << " gold coins each." << std::endl;
        std::cout << "There is a big drunken brawl for the last " << gold_coins % survivors
                  << " coins.";
    }

    // The closing word is only waited for; when the input has ended, the story is over anyway.
    console().read_word_or_end();
    return 0;
}
