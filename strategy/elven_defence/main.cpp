// elven_defence: send int, double and float warriors to save an elven city from dragons.
// Shows three number types read from the console, and how a double and a
// float are written in the stream's default format of 6 significant digits.
#include <iostream>

#include "console.h"

int main()
{
    std::cout << "The village of the elves is being attacked\n"
              << "by dragons."
              << " In order to save them you \n"
              << "must create each kind of data type warrior to\n"
              << "defend the elven city." << std::endl
              << std::endl;

    std::cout << "How many int warriors do you want to send out?";
    // The story only asks: the answer changes nothing that follows.
    [[maybe_unused]] const int int_warriors = read_int();

    std::cout << std::endl
              << "Luckily, each int warrior has a strength"
              << " of " << 4 << ", " << std::endl
              << "which almost defeats the blue dragons." << std::endl;

    std::cout << std::endl
              << "Quick! How many double warriors "
              << "should we send?";
    const double double_warriors = read_double();

    std::cout << std::endl
              << double_warriors << " double warriors attack the last few blue "
              << "dragons" << std::endl
              << "They kill " << 8 << " blue dragons."
              << " All of the blue dragons are now dead." << std::endl
              << std::endl;

    std::cout << "How many float warriors do you send out?";
    const float float_warriors = read_float();

    // A float is widened to double when it is written; its 6 digits show what was stored.
    std::cout << std::endl
              << "Each of the " << float_warriors << " float warriors shoots " << 4 << " arrows."
              << std::endl;

    std::cout << "This Is just enough  to kill the green dragons." << std::endl
              << "Congratulations, you have saved "
              << "the elves!";
    return 0;
}
