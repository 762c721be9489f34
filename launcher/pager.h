// pager: shows a program's source with line numbers, one screen at a time.
#pragma once

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "screen.h"

namespace launcher {

// The program's source files of `folder`: main.cpp first, then the other .cpp and .h
// files by name; the tests are left out.
std::vector<std::filesystem::path> source_files(const std::filesystem::path& folder);

// Shows the title, then the files one after the other, numbered lines, stopping after each
// screenful until Enter is typed. False when the reader typed q to stop, or the input ended.
bool page(const std::string& title, const std::vector<std::filesystem::path>& files,
          ScreenSize screen, std::istream& in, std::ostream& out);

}  // namespace launcher
