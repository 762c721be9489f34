// pager: a screenful of numbered source lines, then a question whether to go on.
#include "pager.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace launcher {

namespace {

// The question whether to go on, fitted to the screen.
std::string question(const std::string& where, ScreenSize screen)
{
    return fitted("-- " + where + ": Enter shows more, q and Enter stops --", screen);
}

// Asks whether to go on; true for Enter, false for q or ended input.
bool go_on(std::istream& in, std::ostream& out, const std::string& asked)
{
    out << asked << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) {
        out << '\n';
        return false;
    }
    const std::size_t first = answer.find_first_not_of(" \t\r");
    return first == std::string::npos || (answer[first] != 'q' && answer[first] != 'Q');
}

int rows_of(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Writes a row (of one or more screen rows), first asking whether to go on when it
// and the question would not fit below the rows used; false when the reader stopped.
bool show_row(const std::string& row, const std::string& asked, ScreenSize screen, std::istream& in,
              std::ostream& out, int& rows_used)
{
    if (rows_used > 0 && rows_used + rows_of(row) + rows_of(asked) > screen.rows) {
        if (!go_on(in, out, asked)) {
            return false;
        }
        rows_used = 0;
    }
    out << row << '\n';
    rows_used += rows_of(row);
    return true;
}

}  // namespace

bool page(const std::string& title, const std::vector<SourceFile>& files, ScreenSize screen,
          std::istream& in, std::ostream& out)
{
    const std::string heading_of_all = fitted(title, screen);
    out << heading_of_all << '\n';
    int rows_used = rows_of(heading_of_all);
    for (const SourceFile& file : files) {
        std::vector<std::string> lines;
        std::ifstream source(file.path);
        for (std::string line; std::getline(source, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        const std::string count =
            std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines");
        const std::string heading = file.name + " (" + count + ")";
        const int number_width = static_cast<int>(std::to_string(lines.size()).size());
        for (std::size_t at = 0; at <= lines.size(); ++at) {
            std::string row;
            if (at == 0) {
                row = fitted(heading, screen);
            } else {
                // A line wider than the screen goes on under its own text, broken at a
                // space, each further row marked + where the numbers stand.
                std::ostringstream numbered;
                numbered << std::setw(number_width) << at << "  " << lines[at - 1];
                const std::string mark =
                    std::string(static_cast<std::size_t>(number_width - 1), ' ') + "+";
                for (const std::string& part :
                     cut(numbered.str(), screen.columns, number_width + 2)) {
                    row += row.empty() ? part : "\n" + mark + part.substr(mark.size());
                }
            }
            const std::string where = at == 0 ? "next: " + heading
                                              : file.name + " line " + std::to_string(at - 1) +
                                                    " of " + std::to_string(lines.size());
            // The question at the bottom keeps its rows free.
            if (!show_row(row, question(where, screen), screen, in, out, rows_used)) {
                return false;
            }
        }
    }
    return true;
}

bool page_text(const std::string& text, const std::string& what, ScreenSize screen,
               std::istream& in, std::ostream& out, int rows_used)
{
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
        lines.push_back(line);
    }
    for (std::size_t at = 0; at < lines.size(); ++at) {
        std::string row;
        const int indent =
            static_cast<int>(std::min(lines[at].find_first_not_of(' '), lines[at].size()) + 2);
        for (const std::string& part : cut(lines[at], screen.columns, indent)) {
            row += (row.empty() ? "" : "\n") + part;
        }
        const std::string asked = question(
            what + " line " + std::to_string(at) + " of " + std::to_string(lines.size()), screen);
        if (!show_row(row, asked, screen, in, out, rows_used)) {
            return false;
        }
    }
    return true;
}

}  // namespace launcher
