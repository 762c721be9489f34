// roman_commander: send Roman archers, catapults and swordsmen against the army of Germania.
// Shows a game loop over counters: a menu whose numbers follow what can still be
// sent, and a battle decided by fixed arithmetic on armies drawn at random.
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "console.h"

int main()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    int archers = 50;
    int catapults = 25;
    int swordsmen = 100;
    // Germania's army is drawn in this order: archers, catapults, swordsmen.
    int enemy_archers = std::rand() % 51 + 20;     // 20 to 70
    int enemy_catapults = std::rand() % 41 + 10;   // 10 to 50
    int enemy_swordsmen = std::rand() % 101 + 50;  // 50 to 150
    bool game_over = false;
    bool player_lost = false;

    std::cout << "Welcome Adventurer, what is your name?\n";
    const std::string commander_name = read_word();
    std::cout << "Well, " << commander_name << " welcome to the Roman Commander Game.\n"
              << "\nYou are the commander of the Roman Army"
              << " attacking Germania.";

    while (!game_over) {
        int sent_archers = 0;
        int sent_catapults = 0;
        int sent_swordsmen = 0;

        std::cout << "\nYou have " << archers << " archers, " << catapults << " catapults, and "
                  << swordsmen << " swordsmen.\n"
                  << "\nGermania has " << enemy_archers << " archers, " << enemy_catapults
                  << " catapults, and " << enemy_swordsmen << " swordsmen.\n";

        // The sending menu. A kind of unit is offered while it has units that are
        // not all sent yet; 0 marks an option that is not shown this time.
        bool go_fight = false;
        while (!go_fight) {
            int last_option = 0;
            int archers_option = 0;
            int catapults_option = 0;
            int swordsmen_option = 0;
            if (archers > 0 && archers != sent_archers) {
                archers_option = ++last_option;
                std::cout << "[" << archers_option << "] Send Archers\n";
            }
            if (catapults > 0 && catapults != sent_catapults) {
                catapults_option = ++last_option;
                std::cout << "[" << catapults_option << "] Send Catapults\n";
            }
            if (swordsmen > 0 && swordsmen != sent_swordsmen) {
                swordsmen_option = ++last_option;
                std::cout << "[" << swordsmen_option << "] Send Swordsmen\n";
            }
            const int fight_option = ++last_option;
            std::cout << "[" << fight_option << "] Go Fight\n";

            const int choice = read_int();
            if (choice == fight_option) {
                go_fight = true;
            } else if (archers_option != 0 && choice == archers_option) {
                do {
                    std::cout << "How many archers would you like to send?\n";
                    sent_archers = read_int();
                } while (sent_archers < 0 || sent_archers > archers);
            } else if (catapults_option != 0 && choice == catapults_option) {
                do {
                    std::cout << "How many catapults would you like to send?\n";
                    sent_catapults = read_int();
                } while (sent_catapults < 0 || sent_catapults > catapults);
            } else if (swordsmen_option != 0 && choice == swordsmen_option) {
                do {
                    std::cout << "How many swordsmen would you like to send?\n";
                    sent_swordsmen = read_int();
                } while (sent_swordsmen < 0 || sent_swordsmen > swordsmen);
            }
        }

        std::cout << "\nEntering Battle...\n";

        // Each kind destroys one kind of the other side. Germania fights with its
        // whole army, the player only with the units sent; the player's losses
        // still fall on the whole army.
        const int archers_lost = 2 * enemy_catapults;
        const int catapults_lost = enemy_swordsmen;
        const int swordsmen_lost = 3 * enemy_archers;
        const int enemy_archers_lost = 2 * sent_catapults;
        const int enemy_catapults_lost = sent_swordsmen;
        const int enemy_swordsmen_lost = 3 * sent_archers;

        // A count never drops below 0.
        archers = archers_lost < archers ? archers - archers_lost : 0;
        catapults = catapults_lost < catapults ? catapults - catapults_lost : 0;
        swordsmen = swordsmen_lost < swordsmen ? swordsmen - swordsmen_lost : 0;
        enemy_archers = enemy_archers_lost < enemy_archers ? enemy_archers - enemy_archers_lost : 0;
        enemy_catapults =
            enemy_catapults_lost < enemy_catapults ? enemy_catapults - enemy_catapults_lost : 0;
        enemy_swordsmen =
            enemy_swordsmen_lost < enemy_swordsmen ? enemy_swordsmen - enemy_swordsmen_lost : 0;

        // The losses as they were dealt, also when they were more than the units there.
        std::cout << "It was a long battle. " << archers_lost << " archers died.\n"
                  << catapults_lost << " catapults died.\n"
                  << swordsmen_lost << " swordsmen died.\n";

        // When both armies are wiped out in the same battle, the player has lost.
        if (archers + catapults + swordsmen == 0) {
            player_lost = true;
            game_over = true;
        } else if (enemy_archers + enemy_catapults + enemy_swordsmen == 0) {
            player_lost = false;
            game_over = true;
        }
    }

    if (player_lost) {
        std::cout << "\nYou lost. Try again next time.\n";
    } else {
        std::cout << "\nCongratulations, you won!\n";
    }
    return 0;
}
