// conquest: two players on one keyboard grow their realms and fight for land.
// Shows a class with a constructor and member functions, whole-object
// assignment, and two objects that live for the whole run.
#include <iostream>
#include <limits>
#include <string>
#include <utility>

#include "capped_sum.h"
#include "console.h"

class Player {
public:
    Player() = default;
    explicit Player(std::string player_name);

    bool take_turn();
    void choose_actions();

private:
    void show_status() const;
    void buy_land();
    void attack();

    int land = 0;
    int troops = 0;
    std::string name;
    int food = 0;
    int gold = 0;
    int unemployed = 0;
    int farmers = 0;
    int merchants = 0;
    int blacksmiths = 0;
};

// Both realms, player one and player two; the attack works on them directly.
Player player_one;
Player player_two;

// A floating result as a whole number: truncated toward zero, kept in range.
int truncated(double value)
{
    if (value >= std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value <= std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

Player::Player(std::string player_name)
    : land(20),
      troops(15),
      name(std::move(player_name)),
      food(50),
      gold(100),
      unemployed(100),
      farmers(0),
      merchants(0),
      blacksmiths(0)
{
}

bool Player::take_turn()
{
    std::cout << "Its now " << name << "'s turn.\n";
    // The realm grows before the player acts: land * 0.2 more people (land / 5,
    // since the land is positive here), a unit of food from every farmer and a
    // quarter of a unit eaten by every unemployed, 20 gold from every merchant.
    // Every count stays inside the range of an int: capped_sum and truncated stop
    // a result at the largest or the smallest int instead of overflowing (20LL
    // works the gold out in a long long, as twenty times an int may not fit an int).
    unemployed = truncated(unemployed + land * 0.2);
    food = truncated(food + (farmers - unemployed * 0.25));
    gold = capped_sum(gold, merchants * 20LL);
    troops = capped_sum(troops, blacksmiths);

    choose_actions();
    return player_one.land > 0 && player_two.land > 0;
}

void Player::show_status() const
{
    std::cout << "food " << food << std::endl
              << "gold " << gold << std::endl
              << "land " << land << std::endl
              << "merchants " << merchants << std::endl
              << "troops " << troops << std::endl
              << "unemployed " << unemployed << std::endl;
}

// All the gold goes on land at 20 gold a section; the change stays.
void Player::buy_land()
{
    const int sections = gold / 20;
    std::cout << "You buy " << sections << " sections of land. \n";
    land = capped_sum(land, sections);
    gold = gold % 20;
    std::cout << "You now have " << gold << " gold. \n";
}

// The war is between the two realms, whoever attacks: the side with more troops
// takes 10 sections from the other, on equal troops no land moves, and every
// soldier of both realms dies.
void Player::attack()
{
    std::cout << "The war wages into the night and all die! \n";
    if (player_one.troops < player_two.troops) {
        player_two.land = capped_sum(player_two.land, 10);
        player_one.land = capped_sum(player_one.land, -10);
    } else if (player_one.troops > player_two.troops) {
        player_one.land = capped_sum(player_one.land, 10);
        player_two.land = capped_sum(player_two.land, -10);
    }
    player_one.troops = 0;
    player_two.troops = 0;
}

void Player::choose_actions()
{
    for (;;) {
        int choice = 0;
        show_status();
        std::cout << "1) buy land \n"
                  << "2) hire farmers \n"
                  << "3) hire merchants \n"
                  << "4) hire weaponsmiths \n"
                  << "5) attack! \n"
                  << "6) take turn \n";
        choice = read_int();

        switch (choice) {
        case 1:
            buy_land();
            break;
        case 2:
            farmers = capped_sum(farmers, unemployed);
            std::cout << "You hired " << unemployed << " farmers. \n";
            unemployed = 0;
            break;
        case 3:
            merchants = capped_sum(merchants, unemployed);
            std::cout << "You hired " << unemployed << " merchants. \n";
            unemployed = 0;
            break;
        case 4:
            blacksmiths = capped_sum(blacksmiths, unemployed);
            std::cout << "You hired " << unemployed << " blacksmiths. \n";
            unemployed = 0;
            break;
        case 5:
            attack();
            break;
        case 6:
            return;
        default:
            break;  // any other number shows the status and the menu again
        }
    }
}

int main()
{
    std::cout << "Welcome to the Conquest \n"
              << "What is your name player 1? \n";
    std::string player_name = read_word();
    player_one = Player(player_name);

    std::cout << "What is your name player 2? \n";
    player_name = read_word();
    player_two = Player(player_name);

    // The game ends silently after the first turn that leaves a realm without land;
    // player two gets no turn after a turn of player one that ended it.
    for (;;) {
        if (!player_one.take_turn()) {
            break;
        }
        if (!player_two.take_turn()) {
            break;
        }
    }
    return 0;
}
