// file_size: reports the size of dragons.txt in bytes.
// Shows stream positions: where the read position stands after opening, and
// where it stands after seeking to the end of the file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>

int main()
{
    // Binary, so that every byte counts, line breaks as they are stored.
    // A folder named dragons.txt has no size in bytes; it counts as a roster
    // that cannot be opened, like a missing one.
    std::ifstream roster;
    if (!std::filesystem::is_directory("dragons.txt")) {
        roster.open("dragons.txt", std::ios::binary);
    }

    // A stream that did not open gives the position -1 for both readings.
    const auto start_position = static_cast<std::int32_t>(roster.tellg());
    roster.seekg(0, std::ios::end);
    const auto end_position = static_cast<std::int32_t>(roster.tellg());

    std::cout << "The size of dragons.txt is " << end_position - start_position << std::endl;
    return 0;
}
