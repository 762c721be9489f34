// watch: steps through a recorded trace of a program in the terminal.
// The form of a trace is told in testing/TRACES.md.
#include "watch.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace launcher {

namespace fs = std::filesystem;

// In a build folder the traces lie under build/trace, two levels above the program's source
// folder; otherwise they lie in a folder beside the executable. Whether the file exists is not
// checked here: watch() tells the reader when it cannot be opened.
fs::path trace_file(const Collection& collection, const Program& program)
{
    if (collection.in_build_folder()) {
        const fs::path top = collection.source_folder(program).parent_path().parent_path();
        return top / "build" / "trace" / "traces" / (program.name + ".json");
    }
    return collection.executable(program).parent_path() / "traces" / (program.name + ".json");
}

namespace {

constexpr int code_around = 3;  // lines shown before and after the current one
// The most rows that the changes may take; the last of them also says how many were left out.
constexpr std::size_t changed_rows = 3;
constexpr std::size_t output_rows = 5;

// Tabs become spaces to the next multiple of 8, and the line is cut to `width`.
std::string fitted(const std::string& text, int width)
{
    std::string line;
    for (const char c : text) {
        if (c == '\t') {
            // Counted from what the row already holds: after "ab" a tab adds 6 spaces, after 8
            // characters it adds 8.
            line.append(8 - line.size() % 8, ' ');
        } else if (c != '\r') {
            line += c;
        }
    }
    // The minimum of 4 leaves one character before the dots and keeps `limit - 3` from going below
    // zero, which would wrap round to a huge number. At width 10 a longer line keeps 7 characters
    // and the dots.
    const auto limit = static_cast<std::size_t>(std::max(width, 4));
    if (line.size() > limit) {
        line = line.substr(0, limit - 3) + "...";
    }
    return line;
}

// The lines of the text; output that ends with a line break has one more, empty line,
// where the cursor stands.
std::vector<std::string> lines_of(const std::string& text, bool output)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // getline gives no line after a final line break, so "a\n" is one line as source, but two as
    // output.
    if (output && !text.empty() && text.back() == '\n') {
        lines.emplace_back();
    }
    return lines;
}

std::string joined(const std::vector<std::string>& parts, const std::string& between)
{
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : between) + part;
    }
    return text;
}

// Declared ahead because shown() and assignment() call each other: the members of an object are
// assignments themselves, nested as deep as the trace has them.
std::string assignment(const Json& entry);

// A value as the source would write it: text in quotes, a pointer with what it points
// at, and for this the object itself rather than its address.
std::string shown(const Json& entry)
{
    std::string value = entry["value"].text();
    if (entry["text"].truth()) {
        value = '"' + value + '"';
    }
    // An object with the members x and y is shown as "this = {x = 1, y = 2}". Without an array of
    // members the recorded value stays.
    if (entry["name"].text() == "this" && entry["members"].kind() == Json::Kind::array) {
        std::vector<std::string> members;
        for (const Json& member : entry["members"].elements()) {
            members.push_back(assignment(member));
        }
        value = "{";  // built piece by piece: GCC 12 warns wrongly of "{" + a temporary
        value += joined(members, ", ");
        value += '}';
    }
    if (!entry["points_to"].is_null()) {
        value += " (points to ";
        value += entry["points_to"].text();
        value += ')';
    } else if (!entry["refers_to"].is_null()) {
        value += " (refers to ";
        value += entry["refers_to"].text();
        value += ')';
    }
    return value;
}

std::string assignment(const Json& entry) { return entry["name"].text() + " = " + shown(entry); }

// The changed variables of every frame, the innermost first, and the program-wide ones.
std::vector<std::string> changes(const Json& step)
{
    std::vector<std::string> found;
    const Json& frames = step["frames"];
    for (std::size_t at = 0; at < frames.size(); ++at) {
        // Variables of the innermost frame stand without an owner, as it is the function on show;
        // those of a caller read like "main's total = 3".
        const std::string owner = at == 0 ? "" : frames[at]["function"].text() + "'s ";
        for (const Json& entry : frames[at]["variables"].elements()) {
            if (entry["changed"].truth()) {
                found.push_back(owner + assignment(entry));
            }
        }
    }
    for (const Json& entry : step["globals"].elements()) {
        if (entry["changed"].truth()) {
            found.push_back("the program's " + assignment(entry));
        }
    }
    return found;
}

// The output of step `at` itself is left out, since its line has yet to run on the screen that
// shows it. With `at` equal to the number of steps the whole output comes back. It is added up
// afresh each time, so going back a step has nothing to undo.
std::string output_before(const Json& steps, std::size_t at)
{
    std::string output;
    for (std::size_t step = 0; step < at && step < steps.size(); ++step) {
        output += steps[step]["wrote"].text();
    }
    return output;
}

void show_output(std::ostream& screen, const std::string& output, int width)
{
    const std::vector<std::string> lines = lines_of(output, true);
    screen << "Output so far" << (output.empty() ? ": nothing yet" : ":") << '\n';
    // The newest lines are the ones kept: of 7 lines, the first 2 are dropped. The empty line
    // where the cursor stands counts as one of the five.
    const std::size_t first = lines.size() > output_rows ? lines.size() - output_rows : 0;
    for (std::size_t line = first; line < lines.size(); ++line) {
        screen << fitted("| " + lines[line], width) << '\n';
    }
}

}  // namespace

// The screen depends on nothing but its arguments, so watch() can jump to any step and draw it.
// `at` counts from 0, while the reader sees steps from 1; a position past the last step gives the
// closing screen.
std::string watch_screen(const Json& trace, std::size_t at, ScreenSize screen)
{
    // One column stays free, because a row that fills the terminal to its edge can make it start
    // another line.
    const int width = screen.columns - 1;
    const Json& steps = trace["steps"];
    const std::string name = trace["program"].text();
    std::ostringstream out;
    if (at >= steps.size()) {
        out << fitted(name + ": the run is over after " + std::to_string(steps.size()) +
                          " steps, " +
                          (trace["stopped"].is_null() ? "it ended with " + trace["end"].text()
                                                      : trace["stopped"].text()),
                      width)
            << "\n\n";
        show_output(out, output_before(steps, steps.size()), width);
        out << "\nb goes back a step, Enter or q leaves: ";
        return out.str();
    }
    const Json& step = steps[at];
    const Json& frames = step["frames"];
    const std::string file = step["file"].text();
    const auto line = static_cast<int>(step["line"].integer());
    out << fitted(name + ", step " + std::to_string(at + 1) + " of " +
                      std::to_string(steps.size()) + ": " + fs::path(file).filename().string() +
                      " line " + std::to_string(line) + ", in " + frames[0]["function"].text(),
                  width)
        << "\n\n";

    // The source comes from the trace itself, not from the file on disk, so the line numbers fit
    // the code that was recorded.
    const std::vector<std::string> code = lines_of(trace["sources"][file].text(), false);
    for (int number = line - code_around; number <= line + code_around; ++number) {
        if (number < 1 || number > static_cast<int>(code.size())) {
            out << '\n';
            continue;
        }
        std::ostringstream left;
        // Marker, padded number and two spaces make 8 characters for numbers up to 999. That keeps
        // the numbers in line, and as 8 is also the tab width, tabs in the source reach the same
        // stops as they would without the prefix.
        left << (number == line ? " >" : "  ")
             << std::string(number < 10    ? 3
                            : number < 100 ? 2
                                           : 1,
                            ' ')
             << number << "  ";
        out << fitted(left.str() + code[static_cast<std::size_t>(number - 1)], width) << '\n';
    }
    out << '\n';

    std::vector<std::string> calls;
    // The frames are stored innermost first; walking them backwards gives the order of the calls,
    // as in "main > add". The test comes before the decrement, so the unsigned counter ends after
    // frame 0.
    for (std::size_t frame = frames.size(); frame-- > 0;) {
        calls.push_back(frames[frame]["function"].text());
    }
    out << fitted("Calls: " + joined(calls, " > "), width) << '\n';
    std::vector<std::string> here;
    for (const Json& entry : frames[0]["variables"].elements()) {
        here.push_back(assignment(entry));
    }
    out << fitted("Here: " + (here.empty() ? std::string("no variables yet") : joined(here, ", ")),
                  width)
        << '\n';
    const std::vector<std::string> changed = changes(step);
    if (changed.empty()) {
        out << "Changed: nothing\n";
    }
    for (std::size_t row = 0; row < changed.size() && row < changed_rows; ++row) {
        std::string text = (row == 0 ? "Changed: " : "         ") + changed[row];
        // Only the last permitted row carries the rest: with 5 changes, the third row ends with
        // "(and 2 more)".
        if (row + 1 == changed_rows && changed.size() > changed_rows) {
            text += " (and " + std::to_string(changed.size() - changed_rows) + " more)";
        }
        out << fitted(text, width) << '\n';
    }
    if (!step["read"].is_null()) {
        out << fitted("This line reads the answer: " + step["read"].text(), width) << '\n';
    }
    show_output(out, output_before(steps, at), width);
    out << "Enter: next step, b: back, a number: that step, q: leave: ";
    return out.str();
}

// False means only that the input ended. Leaving with q, Enter on the closing screen and a trace
// that cannot be read all give true.
bool watch(const fs::path& file, ScreenSize screen, std::istream& in, std::ostream& out)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        out << "\nThe trace " << file.string() << " cannot be read.\n";
        return true;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    Json trace;
    try {
        trace = Json::parse(text.str());
    } catch (const std::runtime_error& fault) {
        out << "\nThe trace " << file.string() << " cannot be read: " << fault.what() << '\n';
        return true;
    }
    // `at` runs from 0 to `count` inclusive, and `count` itself is the closing screen.
    const std::size_t count = trace["steps"].size();
    std::size_t at = 0;
    for (;;) {
        out << '\n' << watch_screen(trace, at, screen) << std::flush;
        std::string answer;
        if (!std::getline(in, answer)) {
            out << '\n';
            return false;
        }
        // For a blank answer the search gives npos and everything is erased, so spaces alone count
        // as Enter. The next line then erases nothing: npos + 1 is 0.
        answer.erase(0, answer.find_first_not_of(" \t\r"));
        answer.erase(answer.find_last_not_of(" \t\r") + 1);
        if (answer == "q" || (answer.empty() && at == count)) {
            return true;
        }
        if (answer.empty()) {
            // Enter on the closing screen has returned above, so `at` is below `count` here and
            // cannot pass it.
            ++at;
        } else if (answer == "b") {
            // On the first step b stays there; from the closing screen it leads to the last step.
            at = at > 0 ? at - 1 : 0;
        } else if (answer.find_first_not_of("0123456789") == std::string::npos &&
                   answer.size() < 9) {
            const std::size_t wanted = std::stoul(answer);
            // In a trace of 12 steps, 0 leads to step 1 and 99 to step 12; a number never leads to
            // the closing screen.
            at = std::clamp<std::size_t>(wanted, 1, count) - 1;
        }
    }
}

}  // namespace launcher
