// rogue_ambush: rogues ambush the party, and the player picks what to do about it.
// Shows a switch over a menu choice, after a loop that asks until the choice is valid.
#include <iostream>

#include "console.h"

int main()
{
    std::cout << "Your party is adventuring "
              << "through hills outside of Que'll \n"
              << "when suddenly you are "
              << "ambushed by rouges!!! \n \n";

    int action = 0;
    while (action < 1 || action > 3) {
        std::cout << "What action would you like to take? \n"
                  << " 1) Attack the evil rouges!!! \n"
                  << " 2) Run from the onslaught  \n"
                  << " 3) Try to talk to the rouges \n";
        action = read_int();
    }

    switch (action) {
    case 1:
        std::cout << "The battle drags into the night "
                  << "and by sunset no one knows \n"
                  << "who is still alive!\n";
        break;
    case 2:
        std::cout << "You run from the rouges into "
                  << "the trees never to see them again.\n";
        break;
    case 3:
        std::cout << "You try talking to them "
                  << "but they seem unlikely to listen. \n"
                  << "They take all your money "
                  << "and depart happy and you poor.\n ";
        break;
    }
    return 0;
}
