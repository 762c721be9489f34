// tasks: the tasks of a program's folder, read once for every tool, and a task's
// checks played against a built program.
#include "tasks.h"

#include <regex>
#include <sstream>
#include <stdexcept>

#include "harness.h"

namespace harness {
namespace {

namespace fs = std::filesystem;

// Compared with the whole first line of tasks.tsv. The error message in tasks_in_folder spells the
// columns out again and read_task counts six of them, so a new column means a change in all three
// places.
const char* const heading = "# id\ttitle\thint\tfile\tfind\tchecks";

// Keeps empty parts, so an empty column still counts as a field: "a", tab, tab, "b" gives three
// parts, and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // For the last part `end` is npos, and substr cuts the oversized length down to what is
        // left of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The regular files of a folder by name; none when there is no such folder.
std::map<std::string, std::string> files_in(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::is_directory(folder)) {
        return files;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = read_file(entry.path());
        }
    }
    return files;
}

// The transcript's stem ties its folders to it: named.session goes with named.given and
// named.files. Either folder may be absent, which gives an empty map.
Check read_check(const fs::path& tasks, const std::string& name)
{
    const fs::path file = tasks / name;
    if (file.extension() != ".session" || !fs::is_regular_file(file)) {
        throw std::runtime_error("the check " + name + " is not a .session file in tasks/");
    }
    Check check;
    check.name = name;
    check.transcript = transcripts_in_file(file).front();
    const std::string stem = file.stem().string();
    check.given = files_in(tasks / (stem + ".given"));
    check.files = files_in(tasks / (stem + ".files"));
    return check;
}

// Tests the row step by step and throws at the first fault. The messages carry no file name or
// line, because tasks_in_folder puts those in front.
Task read_task(const fs::path& folder, const std::string& row)
{
    const std::vector<std::string> fields = split(row, '\t');
    if (fields.size() != 6) {
        throw std::runtime_error("a row has " + std::to_string(fields.size()) +
                                 " fields, not the 6 of the heading");
    }
    Task task{fields[0], fields[1], fields[2], fields[3], fields[4], {}};
    // The whole id must match: write-bob does, Greet_1 and a--b do not. The id also becomes part
    // of the patch's file name, and this form keeps slashes and dots out of it.
    static const std::regex id_form("[a-z0-9]+(-[a-z0-9]+)*");
    if (!std::regex_match(task.id, id_form)) {
        throw std::runtime_error("the id \"" + task.id +
                                 "\" is not lower-case words joined by dashes");
    }
    for (const std::string* sentence : {&task.title, &task.hint}) {
        if (sentence->empty() || !sentence->ends_with('.')) {
            throw std::runtime_error(task.id +
                                     ": its title and hint are sentences ended by a "
                                     "full stop");
        }
    }
    const fs::path source = folder / task.file;
    if (task.file.empty() || !fs::is_regular_file(source)) {
        throw std::runtime_error(task.id + ": its file " + task.file + " is not there");
    }
    if (!fs::is_regular_file(folder / "tasks" / (task.id + ".patch"))) {
        throw std::runtime_error(task.id + ": its reference change tasks/" + task.id +
                                 ".patch is not there");
    }
    // Has to come before the split, which would turn an empty field into one check with an empty
    // name.
    if (fields[5].empty()) {
        throw std::runtime_error(task.id + ": it names no check");
    }
    // A single space parts the names. A doubled one gives an empty name, which read_check refuses.
    for (const std::string& name : split(fields[5], ' ')) {
        task.checks.push_back(read_check(folder / "tasks", name));
    }
    return task;
}

std::string json_files(const std::map<std::string, std::string>& files)
{
    std::string json = "{";
    for (const auto& [name, content] : files) {
        // A length of 1 means that just the opening brace is there, so the first entry gets no
        // comma. The map keeps the names sorted, so the output does not depend on the order of the
        // folder.
        json += (json.size() == 1 ? "" : ", ") + json_string(name) + ": " + json_string(content);
    }
    return json + "}";
}

// The answers a check types, as the transcript shows them.
std::string answers_of(const Transcript& transcript)
{
    if (transcript.dialogue.empty()) {
        return "which types no answers";
    }
    std::string answers;
    for (const Exchange& exchange : transcript.dialogue) {
        std::string answer = exchange.answer;
        // A parsed answer ends in the line break that was typed; without this step » would land on
        // the next line.
        if (answer.ends_with('\n')) {
            answer.pop_back();
        }
        answers += (answers.empty() ? "" : " ") + std::string("\xC2\xAB") + answer + "\xC2\xBB";
    }
    return "which types " + answers;
}

// What the run left wrong of the files it must leave; empty when all are right.
std::string files_difference(const Check& check, const std::map<std::string, std::string>& left)
{
    // Looks at the files the check lists, by name, and stops at the first that is absent or
    // differs. Other files the program leaves are not reported.
    for (const auto& [name, content] : check.files) {
        const auto found = left.find(name);
        if (found == left.end()) {
            return "your program left no " + name + " in its folder";
        }
        std::string difference = first_difference(content, found->second, name);
        if (!difference.empty()) {
            return difference;
        }
    }
    return "";
}

}  // namespace

// A folder without tasks.tsv has no tasks and is no error, whereas a tasks.tsv with no rows
// throws. An empty result therefore means that the file is not there.
std::vector<Task> tasks_in_folder(const fs::path& folder)
{
    const fs::path file = folder / "tasks.tsv";
    if (!fs::exists(file)) {
        return {};
    }
    std::istringstream lines(read_file(file));
    std::string line;
    if (!std::getline(lines, line) || line != heading) {
        throw std::runtime_error(file.string() + ": the first line is not the heading " +
                                 "\"# id\ttitle\thint\tfile\tfind\tchecks\"");
    }
    std::vector<Task> tasks;
    for (int row = 2; std::getline(lines, line); ++row) {
        try {
            // Filesystem errors derive from std::runtime_error too, so they also get the file and
            // line put in front.
            tasks.push_back(read_task(folder, line));
        } catch (const std::runtime_error& fault) {
            throw std::runtime_error(file.string() + ", line " + std::to_string(row) + ": " +
                                     fault.what());
        }
        // The new task is already last in the list; i + 1 < size leaves it out, so it is not
        // compared with itself.
        for (std::size_t i = 0; i + 1 < tasks.size(); ++i) {
            if (tasks[i].id == tasks.back().id) {
                throw std::runtime_error(file.string() + ", line " + std::to_string(row) +
                                         ": the id " + tasks.back().id + " is there twice");
            }
        }
    }
    if (tasks.empty()) {
        throw std::runtime_error(file.string() + ": it holds no task");
    }
    return tasks;
}

void check_places(const fs::path& folder, const std::vector<Task>& tasks)
{
    for (const Task& task : tasks) {
        // An empty text would be found at the start of any file, so it is refused separately.
        // tasks_in_folder does not make this test; a caller that needs the places to exist calls
        // this as well.
        if (task.find.empty() ||
            read_file(folder / task.file).find(task.find) == std::string::npos) {
            throw std::runtime_error((folder / "tasks.tsv").string() + ", the task " + task.id +
                                     ": \"" + task.find + "\" is not in " + task.file);
        }
    }
}

std::string tasks_as_json(const std::vector<Task>& tasks)
{
    std::string json = "{\"tasks\": [";
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const Task& task = tasks[i];
        json += (i == 0 ? "\n  " : ",\n  ") + std::string("{\"id\": ") + json_string(task.id) +
                ", \"title\": " + json_string(task.title) +
                ", \"hint\": " + json_string(task.hint) + ", \"file\": " + json_string(task.file) +
                ", \"find\": " + json_string(task.find) + ", \"checks\": [";
        for (std::size_t j = 0; j < task.checks.size(); ++j) {
            const Check& check = task.checks[j];
            json += (j == 0 ? "\n    " : ",\n    ") + std::string("{\"name\": ") +
                    json_string(check.name) + ", \"given\": " + json_files(check.given) +
                    ", \"files\": " + json_files(check.files) +
                    ", \"transcript\": " + transcript_as_json(check.transcript) + "}";
        }
        json += "]}";
    }
    // With no tasks the brackets close on the same line, as {"tasks": []}.
    return json + (tasks.empty() ? "]}\n" : "\n]}\n");
}

// Returns an empty text when the task is done, otherwise the report of the first check that
// failed; later checks are then not played.
std::string check_task(const std::string& program, const Task& task)
{
    for (const Check& check : task.checks) {
        const auto [outcome, fault] = play_with_files(program, check.transcript, check.given);
        // The files are compared only once the transcript has played without a fault, so wrong
        // output is reported ahead of a wrong file.
        const std::string difference =
            fault.empty() ? files_difference(check, outcome.files) : fault;
        if (!difference.empty()) {
            return "The check " + check.name + ", " + answers_of(check.transcript) + ":\n" +
                   difference;
        }
    }
    return "";
}

}  // namespace harness
