// choice_menu: the numbered menu that minefield, harbor_town and attack_or_retreat share.
// Shows a heading and the options, and asks again until the number belongs to an option.
#pragma once

#include <string>

// Writes "Your choices are:" once, then "1)first option" and so on, and reads a
// number until it is between 1 and option_count; returns that number.
int choice_menu(const std::string options[], int option_count);
