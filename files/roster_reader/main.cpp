// roster_reader: prints the dragon roster dragons.txt line by line.
// Shows reading a text file into a character array, a line at a time, until the
// end of the file is found.
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>

constexpr int line_capacity = 48;  // characters; the array holds one more for the null

int report_opening_error()
{
    std::cout << "Error opening file";
    return 1;
}

// A roster written where lines end with CR LF still reads as plain names here:
// the carriage return before the line feed belongs to the line break.
void drop_carriage_return(char line[])
{
    const std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\r') {
        line[length - 1] = '\0';
    }
}

int main()
{
    std::ifstream roster("dragons.txt");
    if (!roster.is_open()) {
        return report_opening_error();
    }

    char line_buffer[line_capacity + 1];
    while (!roster.eof()) {
        roster.getline(line_buffer, sizeof line_buffer);
        if (roster.bad()) {
            // The name opened but cannot be read, as when dragons.txt is a folder.
            return report_opening_error();
        }
        if (roster.fail() && !roster.eof()) {
            // The line is longer than the array: keep its first 48 characters
            // and skip the rest of it, up to and including its line break.
            roster.clear();
            roster.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        } else {
            drop_carriage_return(line_buffer);
        }
        std::cout << line_buffer << std::endl;
    }

    roster.close();
    return 0;
}
