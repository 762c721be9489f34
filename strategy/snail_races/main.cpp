// snail_races: bet on one of three snails, or just watch them race.
// Shows random draws seeded from the clock, a betting loop around a menu,
// and money kept inside the range of a 32-bit number.
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "capped_sum.h"
#include "console.h"

int money = 200;

void seed_random() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

int races_menu()
{
    std::cout << "You have " << money << " dollars." << std::endl;
    int choice = 0;
    do {
        std::cout << "Races Menu" << std::endl
                  << "1) Bet on snail 1" << std::endl
                  << "2) Bet on snail 2" << std::endl
                  << "3) Bet on snail 3" << std::endl
                  << "4) Just Watch" << std::endl
                  << "0) leave the races" << std::endl;
        choice = read_int();
    } while (choice < 0 || choice > 4);
    return choice;
}

// Any amount is taken as typed: zero, negative, or more than the money.
int ask_bet(int snail)
{
    std::cout << "Snail " << snail << " is a good choice!" << std::endl;
    std::cout << "How much would you like to bet on your snail " << snail << "?";
    return read_int();
}

// The change of money: twice the bet for a win, the bet lost otherwise. It is a
// long long because twice an int may not fit in an int (nor may minus the lowest int).
long long run_race(int bet, int snail)
{
    const long long stake = bet;
    const int winner = std::rand() % 3 + 1;
    std::cout << "And the snails are off" << std::endl;
    std::cout << "Look at them GO!!!" << std::endl;
    std::cout << "The winner is snail " << winner;
    if (snail == winner) {
        std::cout << " You Win!" << std::endl;
        return 2 * stake;
    }
    std::cout << " You loose " << bet << " dollars." << std::endl;
    return -stake;
}

// No snail has the number 0, so watching always ends with 0 dollars lost.
void watch_race() { run_race(0, 0); }

int main()
{
    seed_random();
    std::cout << "Welcome to the snail races!!!" << std::endl;
    for (;;) {
        const int choice = races_menu();
        if (choice == 0) {
            return 0;
        }
        if (choice == 4) {
            watch_race();
        } else {
            const int bet = ask_bet(choice);
            // The money stops at the largest or the smallest int instead of
            // overflowing: a win of 2 billion on top of 2 billion leaves 2147483647.
            money = capped_sum(money, run_race(bet, choice));
        }
    }
}
