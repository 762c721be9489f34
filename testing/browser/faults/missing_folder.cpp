// missing_folder: lists a folder that is not there, first asking for an error
// code and then letting std::filesystem throw a std::filesystem_error.
#include <filesystem>
#include <iostream>
#include <system_error>

int main()
{
    std::error_code error;
    std::filesystem::directory_iterator saves("saves", error);
    if (error == std::errc::no_such_file_or_directory) {
        std::cout << "There is no folder of saved games.\n";
    }
    try {
        for (const auto& entry : std::filesystem::directory_iterator("saves")) {
            std::cout << entry.path().filename().string() << '\n';
        }
    } catch (const std::filesystem::filesystem_error& failure) {
        std::cout << "Listing it failed";
        if (failure.code() == std::errc::no_such_file_or_directory) {
            std::cout << ": it does not exist";
        }
        std::cout << ".\n";
    }
}
