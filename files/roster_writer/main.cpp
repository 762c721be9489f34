// roster_writer: writes the four dragon names to dragons.txt, one per line.
// Shows writing a text file: opening it for writing, an end of line after each
// line, and closing it.
#include <fstream>

int main()
{
    // Opening for writing empties an existing roster or creates a new one.
    std::ofstream roster("dragons.txt");
    if (roster.is_open()) {
        roster << "Copper Dragon" << std::endl;
        roster << "Bronze Dragon" << std::endl;
        roster << "Silver Dragon" << std::endl;
        roster << "Gold Dragon" << std::endl;
    }
    roster.close();
    return 0;
}
