// choice_menu: the numbered menu that minefield, harbor_town and attack_or_retreat share.
// Shows a heading and the options, and asks again until the number belongs to an option.
#include "choice_menu.h"

#include <iostream>

#include "console.h"

int choice_menu(const std::string options[], int option_count)
{
    std::cout << "Your choices are:" << std::endl;
    int choice = 0;
    do {
        for (int i = 1; i <= option_count; ++i) {
            std::cout << i << ")" << options[i - 1] << std::endl;
        }
        choice = read_int();
    } while (choice < 1 || choice > option_count);
    return choice;
}
