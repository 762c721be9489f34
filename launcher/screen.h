// screen: the size of the terminal the launcher writes to, and its own text fitted to it.
#pragma once

#include <string>
#include <vector>

namespace launcher {

// The terminal's size as it says, else as COLUMNS and LINES say, else 80 by 24.
struct ScreenSize {
    int columns = 80;
    int rows = 24;
};
ScreenSize screen_size();

// Characters, not bytes: a UTF-8 character takes one place on the screen.
int width_of(const std::string& text);

// The line in rows of at most `columns` characters, broken at spaces where it can be
// (a word too long for a row is cut); the rows after the first start with `indent` spaces.
std::vector<std::string> wrapped(const std::string& line, int columns, int indent);

// The line in rows of at most `columns` characters, as it is, spaces and all: broken after
// the last space that fits a row (a run without spaces too long for a row is cut), so that
// the rows put together give the line again. The rows after the first start with `indent`
// spaces (the pager's source lines, whose numbers stand in front of the first row).
std::vector<std::string> cut(const std::string& line, int columns, int indent);

// The text with every line wider than the screen wrapped under its own start (a line's
// further rows keep its leading spaces). A screen of the launcher's own that would not
// fit the rows leaves out its empty lines.
std::string fitted(const std::string& text, ScreenSize screen);

}  // namespace launcher
