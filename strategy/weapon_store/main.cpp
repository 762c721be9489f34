// weapon_store: a knight buys broadswords with gold and silver pieces.
// Shows integer and single-precision arithmetic mixed in one calculation,
// and a floating value truncated to a whole number.
#include <cstdint>
#include <iostream>
#include <string>

#include "console.h"

int main()
{
    std::string knight_name;
    float gold = 50;
    int silver = 8;
    const float silver_per_gold = 6.7f;
    const float sword_price = 3.6f;

    std::cout << "Welcome to the weapon store, noble knight."
              << " Come to equip the army again?" << std::endl
              << "What is your name? ";
    knight_name = read_word();
    std::cout << "Well then, Sir " << knight_name << ", Let's get shopping!" << std::endl;

    std::cout << "You have " << gold << " gold pieces and " << silver << " silver." << std::endl
              << "That is equal to ";
    // Each sum is worked out in double precision and then stored as a float.
    gold = static_cast<float>(silver / static_cast<double>(silver_per_gold) + gold);
    std::cout << gold << " gold." << std::endl;

    std::cout << "How many broadswords would you like to buy?"
              << " (3.6 gold each)";
    const std::uint16_t sword_count = read_integer<std::uint16_t>();
    // There is no check against the purse: the gold left may be negative.
    gold = static_cast<float>(gold - sword_count * static_cast<double>(sword_price));
    std::cout << "\nThank you. You have " << gold << " left.";

    // Whole gold pieces by truncation toward zero; the fraction becomes silver.
    const int whole_gold = static_cast<int>(gold);
    const double fraction = static_cast<double>(gold) - whole_gold;
    silver = static_cast<int>(fraction * static_cast<double>(silver_per_gold));
    gold = static_cast<float>(whole_gold);

    std::cout << "That is equal to " << gold << " gold and " << silver << " silver. " << std::endl
              << "Thank you for shopping at the Weapon Store. "
              << "Have a nice day, Sir " << knight_name;
    return 0;
}
