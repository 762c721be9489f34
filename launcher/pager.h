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

// Shows a text (what the compiler said) the same way: each line broken at spaces into
// rows that fit, a screenful at a time; `what` names it in the question at the bottom.
// `rows_used`: the rows of the screen that the text above it takes.
bool page_text(const std::string& text, const std::string& what, ScreenSize screen,
               std::istream& in, std::ostream& out, int rows_used = 0);

}  // namespace launcher
