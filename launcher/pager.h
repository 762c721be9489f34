// pager: shows a program's source with line numbers, one screen at a time.
#pragma once

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "collection.h"
#include "screen.h"

namespace launcher {

// Shows the title, then the files one after the other under their names, numbered lines,
// stopping after each screenful until Enter is typed. False when the reader typed q to
// stop, or the input ended.
bool page(const std::string& title, const std::vector<SourceFile>& files, ScreenSize screen,
          std::istream& in, std::ostream& out);

}  // namespace launcher
