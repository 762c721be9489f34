// pager: shows a program's source with line numbers, one screen at a time.
#pragma once

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace launcher {

// The size of the terminal the launcher writes to: 80 by 24 when it cannot tell.
struct ScreenSize {
    int columns = 80;
    int rows = 24;
};
ScreenSize screen_size();

// Shows the title, then the files one after the other, numbered lines, stopping after each
// screenful until Enter is typed. False when the reader typed q to stop, or the input ended.
bool page(const std::string& title, const std::vector<std::filesystem::path>& files,
          ScreenSize screen, std::istream& in, std::ostream& out);

}  // namespace launcher
