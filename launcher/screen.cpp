// screen: the terminal's size, read in this one place, and text wrapped to it.
#include "screen.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace launcher {

namespace {

// A UTF-8 character's further bytes have the bits 10xxxxxx and every other byte begins a
// character: of the two bytes C3 A9 of "é", only C3 counts.
bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U; }

// The bytes of the first `count` characters of the text.
std::size_t bytes_of(const std::string& text, int count)
{
    // Stops at the start of character `count` + 1, not right after character `count` begins, so a
    // character's further bytes stay with it: for "aéb" and 2 the answer is 3. A shorter text
    // gives its whole size.
    std::size_t at = 0;
    for (int seen = 0; at < text.size(); ++at) {
        if (starts_character(text[at]) && seen++ == count) {
            break;
        }
    }
    return at;
}

// A positive number from the environment, or `otherwise`.
int from_environment(const char* name, int otherwise)
{
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return otherwise;
    }
    int value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    // The whole value must be a number: "80x", "0", "-5", an empty value and one too big for int
    // all give `otherwise`.
    return error == std::errc{} && rest == end && value > 0 ? value : otherwise;
}

}  // namespace

ScreenSize screen_size()
{
    ScreenSize size{from_environment("COLUMNS", 80), from_environment("LINES", 24)};
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console)) {
        // The window's edges are both inside it, hence the + 1: columns 0 to 79 are 80.
        size.columns = console.srWindow.Right - console.srWindow.Left + 1;
        size.rows = console.srWindow.Bottom - console.srWindow.Top + 1;
    }
#else
    winsize terminal{};
    // A terminal may answer with a size of 0, which means that it does not know; the values from
    // the environment then stay.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &terminal) == 0 && terminal.ws_row > 0 &&
        terminal.ws_col > 0) {
        size.columns = terminal.ws_col;
        size.rows = terminal.ws_row;
    }
#endif
    // Too small a screen still shows a few words and lines at a time.
    size.columns = std::max(size.columns, 20);
    // The callers divide and subtract with these numbers, so the minimum also keeps room for text
    // beside an indent.
    size.rows = std::max(size.rows, 5);
    return size;
}

int width_of(const std::string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), starts_character));
}

std::vector<std::string> cut(const std::string& line, int columns, int indent)
{
    indent = std::min(indent, columns / 2);
    std::vector<std::string> rows;
    std::string rest = line;
    for (int room = columns; !rest.empty(); room = columns - indent) {
        std::size_t bytes = bytes_of(rest, room);
        if (bytes < rest.size()) {
            // Break after the last space of the row that follows some text of it, so
            // that no word is split and no row is only the line's indentation; a word
            // too long for a row of its own is cut where the row ends.
            const std::size_t text = rest.find_first_not_of(' ');
            const std::size_t space = rest.rfind(' ', bytes - 1);
            if (space != std::string::npos && text != std::string::npos && space > text) {
                const std::size_t word_end = std::min(rest.find(' ', space + 1), rest.size());
                const std::string word = rest.substr(space + 1, word_end - space - 1);
                if (width_of(word) <= columns - indent) {
                    bytes = space + 1;
                }
            }
        }
        const std::string lead =
            rows.empty() ? "" : std::string(static_cast<std::size_t>(indent), ' ');
        rows.push_back(lead + rest.substr(0, bytes));
        rest.erase(0, bytes);
    }
    if (rows.empty()) {
        rows.emplace_back();
    }
    return rows;
}

std::vector<std::string> wrapped(const std::string& line, int columns, int indent)
{
    // A line that fits keeps its spacing as it is; only a longer one is taken apart into words,
    // which turns each run of spaces between them into one.
    if (width_of(line) <= columns) {
        return {line};
    }
    indent = std::min(indent, columns / 2);
    // For a line of nothing but spaces the search gives npos, and line.size() takes its place.
    // Half the columns is the limit, as for the indent.
    const std::size_t lead =
        std::min({line.find_first_not_of(' '), line.size(), static_cast<std::size_t>(columns / 2)});
    std::vector<std::string> rows{std::string(lead, ' ')};
    bool fresh = true;  // the row holds no word yet
    std::istringstream words(line.substr(lead));
    for (std::string word; words >> word; fresh = false) {
        // The 1 is the space between the words. With 9 columns and indent 2, "  one two three"
        // fills the first row exactly with "  one two" (5 + 1 + 3), and "three" goes to the next.
        if (!fresh && width_of(rows.back()) + 1 + width_of(word) <= columns) {
            rows.back() += ' ' + word;
            continue;
        }
        if (!fresh) {
            rows.emplace_back(indent, ' ');
        }
        // A word wider than a row is cut where the row ends.
        while (width_of(rows.back()) + width_of(word) > columns) {
            const std::size_t bytes = bytes_of(word, columns - width_of(rows.back()));
            rows.back() += word.substr(0, bytes);
            word.erase(0, bytes);
            rows.emplace_back(indent, ' ');
        }
        rows.back() += word;
    }
    return rows;
}

std::string fitted(const std::string& text, ScreenSize screen)
{
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        // For the last line `end` is npos, and substr then stops at the end of the text.
        const std::string line = text.substr(start, end - start);
        const int indent = static_cast<int>(std::min(line.find_first_not_of(' '), line.size()));
        for (const std::string& row : wrapped(line, screen.columns, indent)) {
            rows.push_back(row);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // The last row is the one the cursor stays on.
    if (static_cast<int>(rows.size()) > screen.rows) {
        // Only empty rows go; rows with words stay, however many they are. A text that ends with a
        // line break gets its last empty row back, because the cursor stands there.
        std::erase_if(rows, [](const std::string& row) { return row.empty(); });
        if (!text.empty() && text.back() == '\n') {
            rows.emplace_back();
        }
    }
    std::string result;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        result += (at == 0 ? "" : "\n") + rows[at];
    }
    return result;
}

}  // namespace launcher
