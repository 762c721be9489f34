// watch: steps through a recorded trace of a program in the terminal.
// The form of a trace is told in testing/traces/TRACES.md.
#include "watch.h"

#include "screen.h"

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
constexpr std::size_t changed_rows = 3;
constexpr int output_rows = 5;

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

// A char array that holds a C string (its characters up to a '\0'), as its text in
// quotes: "dragons.txt", not every character of its buffer. Empty when it holds none.
std::string c_string_in(const Json& entry)
{
    if (!entry["type"].text().starts_with("char [") &&
        !entry["type"].text().starts_with("const char [")) {
        return "";
    }
    std::string text;
    for (const Json& element : entry["elements"].elements()) {
        const std::string character = element["value"].text();
        if (character == "'\\0'" || character == "'\\000'") {
            return '"' + text + '"';
        }
        if (character.size() < 3 || character.front() != '\'' || character.back() != '\'') {
            return "";
        }
        text += character.substr(1, character.size() - 2);
    }
    return "";
}

// A value as the source would write it: text in quotes, a pointer with what it points
// at, and for this the object itself rather than its address.
std::string shown(const Json& entry)
{
    std::string value = entry["value"].text();
    if (entry["text"].truth()) {
        value = '"' + value + '"';
    }
    if (const std::string text = c_string_in(entry); !text.empty()) {
        value = text;
    }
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

// The variable called `name` among `variables`, or null.
const Json* named(const Json& variables, const std::string& name)
{
    for (const Json& entry : variables.elements()) {
        if (entry["name"].text() == name) {
            return &entry;
        }
    }
    return nullptr;
}

// What changed of a variable: for an object that was there before (`before`), each
// member that changed, as the source names it (pair.first, or first_ for this's);
// otherwise the whole variable.
std::vector<std::string> changed_parts(const Json& entry, const Json* before)
{
    const Json& members = entry["members"];
    if (before == nullptr || members.kind() != Json::Kind::array || members.size() == 0) {
        return {assignment(entry)};
    }
    const std::string name = entry["name"].text();
    const std::string prefix = name == "this" ? "" : name + '.';
    std::vector<std::string> parts;
    for (const Json& member : members.elements()) {
        const Json* old = named((*before)["members"], member["name"].text());
        if (old == nullptr || shown(*old) != shown(member)) {
            parts.push_back(prefix + assignment(member));
        }
    }
    return parts.empty() ? std::vector<std::string>{assignment(entry)} : parts;
}

// The frames of the step before `at` in the same call as `frame` of step `at`
// (counted from the outermost call), or null.
const Json* same_call_before(const Json& steps, std::size_t at, std::size_t frame)
{
    if (at == 0) {
        return nullptr;
    }
    const Json& now = steps[at]["frames"];
    const Json& then = steps[at - 1]["frames"];
    const std::size_t depth = now.size() - frame;  // 1 for the outermost call
    if (then.size() < depth) {
        return nullptr;
    }
    const Json& call = then[then.size() - depth];
    return call["function"].text() == now[frame]["function"].text() ? &call : nullptr;
}

// The changed variables of every frame, the innermost first, and the program-wide ones.
std::vector<std::string> changes(const Json& steps, std::size_t at)
{
    std::vector<std::string> found;
    const Json& step = steps[at];
    const Json& frames = step["frames"];
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        const std::string owner = frame == 0 ? "" : frames[frame]["function"].text() + "'s ";
        const Json* call_before = same_call_before(steps, at, frame);
        for (const Json& entry : frames[frame]["variables"].elements()) {
            if (!entry["changed"].truth()) {
                continue;
            }
            const Json* before = call_before == nullptr
                                     ? nullptr
                                     : named((*call_before)["variables"], entry["name"].text());
            for (const std::string& part : changed_parts(entry, before)) {
                found.push_back(owner + part);
            }
        }
    }
    for (const Json& entry : step["globals"].elements()) {
        if (entry["changed"].truth()) {
            const Json* before =
                at == 0 ? nullptr : named(steps[at - 1]["globals"], entry["name"].text());
            for (const std::string& part : changed_parts(entry, before)) {
                found.push_back("the program's " + part);
            }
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

// The last `rows` lines of the output so far.
void show_output(std::ostream& screen, const std::string& output, int width,
                 std::size_t rows = static_cast<std::size_t>(output_rows))
{
    const std::vector<std::string> lines = lines_of(output, true);
    screen << "Output so far" << (output.empty() ? ": nothing yet" : ":") << '\n';
    const std::size_t first = lines.size() > rows ? lines.size() - rows : 0;
    for (std::size_t line = first; line < lines.size(); ++line) {
        screen << fitted("| " + lines[line], width) << '\n';
    }
}

}  // namespace

std::string watch_screen(const Json& trace, std::size_t at, ScreenSize screen)
{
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

    const std::vector<std::string> code = lines_of(trace["sources"][file].text(), false);
    for (int number = line - code_around; number <= line + code_around; ++number) {
        if (number < 1 || number > static_cast<int>(code.size())) {
            out << '\n';
            continue;
        }
        std::ostringstream left;
        left << (number == line ? " >" : "  ")
             << std::string(number < 10    ? 3
                            : number < 100 ? 2
                                           : 1,
                            ' ')
             << number << "  ";
        out << fitted(left.str() + code[static_cast<std::size_t>(number - 1)], width) << '\n';
    }
    out << '\n';

    // What the step shows of the program's state, each part wrapped under its own start
    // so that no value is cut; the output so far takes the rows that are left.
    std::vector<std::string> state;
    const auto add = [&state, width](const std::string& text, int indent) {
        for (const std::string& row : cut(fitted(text, 1 << 20), width, indent)) {
            state.push_back(row);
        }
    };
    std::vector<std::string> calls;
    for (std::size_t frame = frames.size(); frame-- > 0;) {
        calls.push_back(frames[frame]["function"].text());
    }
    add("Calls: " + joined(calls, " > "), 7);
    std::vector<std::string> here;
    for (const Json& entry : frames[0]["variables"].elements()) {
        here.push_back(assignment(entry));
    }
    add("Here: " + (here.empty() ? std::string("no variables yet") : joined(here, ", ")), 6);
    const std::vector<std::string> changed = changes(steps, at);
    if (changed.empty()) {
        add("Changed: nothing", 9);
    }
    for (std::size_t row = 0; row < changed.size() && row < changed_rows; ++row) {
        std::string text = (row == 0 ? "Changed: " : "         ") + changed[row];
        if (row + 1 == changed_rows && changed.size() > changed_rows) {
            text += " (and " + std::to_string(changed.size() - changed_rows) + " more)";
        }
        add(text, 9);
    }
    if (!step["read"].is_null()) {
        add("This line reads the answer: " + step["read"].text(), 4);
    }
    // The rows so far (heading, code and blank lines), the output's heading, at least
    // one row of it, and the prompt must fit; a state too long for that is cut.
    const int above = 2 + 2 * code_around + 1 + 1;
    const int room = std::max(1, screen.rows - above - 3);
    if (static_cast<int>(state.size()) > room) {
        state.resize(static_cast<std::size_t>(room));
        state.back() = fitted(state.back() + " ...", width);
    }
    for (const std::string& row : state) {
        out << row << '\n';
    }
    const int output_room = screen.rows - above - static_cast<int>(state.size()) - 2;
    show_output(out,
                output_before(steps, at),
                width,
                static_cast<std::size_t>(std::clamp<int>(output_room, 1, output_rows)));
    out << "Enter: next step, b: back, a number: that step, q: leave: ";
    return out.str();
}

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
    const std::size_t count = trace["steps"].size();
    std::size_t at = 0;
    std::string said;  // what the last answer was told, above the screen it leaves shown
    for (;;) {
        out << '\n' << said << watch_screen(trace, at, screen) << std::flush;
        said.clear();
        std::string answer;
        if (!std::getline(in, answer)) {
            out << '\n';
            return false;
        }
        answer.erase(0, answer.find_first_not_of(" \t\r"));
        answer.erase(answer.find_last_not_of(" \t\r") + 1);
        if (answer == "q" || (answer.empty() && at == count)) {
            return true;
        }
        if (answer.empty()) {
            ++at;
        } else if (answer == "b") {
            at = at > 0 ? at - 1 : 0;
        } else if (answer.find_first_not_of("0123456789") == std::string::npos &&
                   answer.size() < 9) {
            const std::size_t wanted = std::stoul(answer);
            if (wanted >= 1 && wanted <= count) {
                at = wanted - 1;
            } else {
                said = "There is no step " + answer + ": the steps are 1 to " +
                       std::to_string(count) + ".\n";
            }
        }
    }
}

}  // namespace launcher
