// pager: a screenful of numbered source lines, then a question whether to go on.
#include "pager.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace launcher {

namespace fs = std::filesystem;

namespace {

// Characters, not bytes: a UTF-8 character takes one place on the screen.
int width_of(const std::string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    }));
}

// How many rows of the screen a line takes once the terminal wraps it.
int rows_of(const std::string& line, int columns)
{
    const int width = width_of(line);
    return width == 0 ? 1 : (width + columns - 1) / columns;
}

// Asks whether to go on; true for Enter, false for q or ended input.
bool go_on(std::istream& in, std::ostream& out, const std::string& where)
{
    out << "-- " << where << ": Enter shows more, q and Enter stops --" << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) {
        out << '\n';
        return false;
    }
    const std::size_t first = answer.find_first_not_of(" \t\r");
    return first == std::string::npos || (answer[first] != 'q' && answer[first] != 'Q');
}

}  // namespace

ScreenSize screen_size()
{
    ScreenSize size;
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console)) {
        size.columns = console.srWindow.Right - console.srWindow.Left + 1;
        size.rows = console.srWindow.Bottom - console.srWindow.Top + 1;
    }
#else
    winsize terminal{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &terminal) == 0 && terminal.ws_row > 0 &&
        terminal.ws_col > 0) {
        size.columns = terminal.ws_col;
        size.rows = terminal.ws_row;
    }
#endif
    // Too small a screen still shows a few lines at a time.
    size.columns = std::max(size.columns, 20);
    size.rows = std::max(size.rows, 5);
    return size;
}

bool page(const std::string& title, const std::vector<fs::path>& files, ScreenSize screen,
          std::istream& in, std::ostream& out)
{
    // One row stays free for the question at the bottom.
    const int rows_per_screen = screen.rows - 1;
    out << title << '\n';
    int rows_used = rows_of(title, screen.columns);
    for (const fs::path& file : files) {
        std::vector<std::string> lines;
        std::ifstream source(file);
        for (std::string line; std::getline(source, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        const std::string heading =
            file.filename().string() + " (" + std::to_string(lines.size()) + " lines)";
        const std::string number_width = std::to_string(lines.size());
        for (std::size_t at = 0; at <= lines.size(); ++at) {
            std::ostringstream row;
            if (at == 0) {
                row << heading;
            } else {
                row << std::setw(static_cast<int>(number_width.size())) << at << "  "
                    << lines[at - 1];
            }
            const int rows = rows_of(row.str(), screen.columns);
            if (rows_used > 0 && rows_used + rows > rows_per_screen) {
                const std::string where = at == 0 ? "next: " + heading
                                                  : file.filename().string() + " line " +
                                                        std::to_string(at - 1) + " of " +
                                                        std::to_string(lines.size());
                if (!go_on(in, out, where)) {
                    return false;
                }
                rows_used = 0;
            }
            out << row.str() << '\n';
            rows_used += rows;
        }
    }
    return true;
}

}  // namespace launcher
