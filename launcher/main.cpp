// teaching-collection: the launcher of the collection.
// Lists the programs step by step in the learners' order, runs the one chosen in one
// working folder, and keeps its ending on screen until Enter is typed.
//   teaching-collection        choose from the list
//   teaching-collection NAME   run one program at once
//   teaching-collection --check NAME [TASK]
//                              check the tasks of one program (./play --check)
//   teaching-collection --help what it does, its keys and its files folder
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "collection.h"
#include "pager.h"
#include "running.h"
#include "screen.h"
#include "watch.h"

namespace {

using launcher::Collection;
using launcher::Program;
using launcher::Step;

// Strips blanks from both ends; a text of blanks alone gives the empty string. The carriage return
// is among them, so a line that ends in CR LF still compares equal to a plain answer: "  s 3\r"
// becomes "s 3".
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    // The early return above guarantees one character that is kept, so the last position exists
    // and is not before the first. With first at 2 and last at 4, the length is 4 - 2 + 1 = 3.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The number 1 to `count` that the answer is, if it is one.
std::optional<std::size_t> number_in(const std::string& answer, std::size_t count)
{
    // Digits alone, and three at most, keep std::stoul from throwing on text or on an overflow. A
    // sign is refused here too, so "-1" is no number, while "007" passes and counts as 7.
    if (answer.empty() || answer.size() > 3 ||
        answer.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const std::size_t number = std::stoul(answer);
    // With a count of 12, "0" and "13" are refused and "12" is taken. A count of 0 refuses every
    // number.
    if (number < 1 || number > count) {
        return std::nullopt;
    }
    return number;
}

// What --help says: what the launcher does, its keys, how a program is ended, and the
// files folder.
const char* const help =
    "Usage: teaching-collection [PROGRAM]\n"
    "       teaching-collection --check PROGRAM [TASK]\n"
    "\n"
    "Lists the small C++ programs of the teaching collection step by step, in the\n"
    "order a learner meets them, and runs the one chosen in this terminal. Given a\n"
    "program's name, it runs that program at once and ends with its status. With\n"
    "--check, it checks the program's tasks instead (or the one TASK, its number):\n"
    "for each, done or where the output first differs, and status 0 when all are\n"
    "done. Each task is a change of its own to the program as it stands. The\n"
    "checks need the collection's own build, where ./play --check PROGRAM builds\n"
    "the program first.\n"
    "\n"
    "At a list, type one of these and press Enter:\n"
    "  a step's number     the programs of that step\n"
    "  a program's number  run it\n"
    "  s and a number      its source, a screen at a time, then the offer to run it\n"
    "  w and a number      watch it run its README session, a line at a time\n"
    "  c and a number      build your change of it and check its tasks\n"
    "  a program's name    run it, from any list (s, w or c and a name too)\n"
    "  n  b  q             the next step, back to all the steps, leave\n"
    "  Enter alone         the list again\n"
    "\n"
    "When a program ends, a line says how it ended; Enter brings the list back.\n"
#ifdef _WIN32
    "A program's input ends with Ctrl-Z, then Enter; Ctrl-C stops the program, not\n"
    "the launcher.\n"
    "\n"
    "Every program runs in one folder for its files,\n"
    "%USERPROFILE%\\teaching-collection-files (made on the first run). To use\n"
    "another, set TEACHING_COLLECTION_FILES to it:\n"
    "  set TEACHING_COLLECTION_FILES=D:\\my-files\n";
#else
    "A program's input ends with Ctrl-D; Ctrl-C stops the program, not the launcher.\n"
    "\n"
    "Every program runs in one folder for its files, ~/teaching-collection-files\n"
    "(play-files/ when run by ./play), made on the first run. To use another, set\n"
    "TEACHING_COLLECTION_FILES to it:\n"
    "  TEACHING_COLLECTION_FILES=/tmp/my-files teaching-collection\n";
#endif

// Started with a double click, the launcher has a console window of its own that closes
// when it ends: the window then waits for Enter, so that what the launcher said is read.
void keep_own_window_open()
{
#ifdef _WIN32
    // Two slots are enough, since the only question is whether the count is exactly 1, that is,
    // whether this process is alone on its console. Started from a shell, the shell is attached as
    // well.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1) {
        std::cout << "Press Enter to close this window." << std::flush;
        std::string enter;
        std::getline(std::cin, enter);
    }
#endif
}

// What to do when the files folder cannot be made: set the variable, to a folder that the
// launcher has made and written in where it found one.
std::string way_on(const std::string& command)
{
    const std::string variable = launcher::files_variable;
    const std::string set = "Set " + variable + " to a folder you can write";
    const auto folder = launcher::spare_files_folder();
    if (!folder) {
        return set + ".\n";
    }
    // Each command on a line of its own, so that it can be typed or copied as it stands.
#ifdef _WIN32
    return set + ", e.g.:\n  set " + variable + "=" + folder->string() + "\nthen:\n  " + command +
           '\n';
#else
    return set + ", e.g.:\n  export " + variable + "=" + folder->string() + "\nthen:\n  " +
           command + '\n';
#endif
}

// An answer as it is quoted back: a long one is shortened, not echoed whole.
std::string quoted(const std::string& answer)
{
    constexpr std::size_t longest = 24;
    if (launcher::width_of(answer) <= static_cast<int>(longest)) {
        return '"' + answer + '"';
    }
    std::size_t end = longest;
    while (end > 0 && (static_cast<unsigned char>(answer[end]) & 0xC0U) == 0x80U) {
        --end;  // not inside a character of several bytes
    }
    return '"' + answer.substr(0, end) + "...\"";
}

// How many errors the compiler's message tells of, and where the first is.
std::string compiler_found(const std::string& message)
{
    std::size_t errors = 0;
    std::string first;
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(": error: ");
        const std::size_t fatal = line.find(": fatal error: ");
        const std::size_t found = std::min(at, fatal);
        if (found == std::string::npos) {
            continue;
        }
        if (errors++ == 0) {
            first = line.substr(0, found);
        }
    }
    if (errors == 0) {
        return "the compiler stopped.";
    }
    return "the compiler found " + std::to_string(errors) + (errors == 1 ? " error" : " errors") +
           ", the first at " + first + ".";
}

// Writes the launcher's own text wrapped to the terminal.
void say(const std::string& text, std::ostream& out = std::cout)
{
    // The flush matters because many of these texts are prompts without a line end, which must be
    // visible before the next read. The screen size is asked for at each call, so a resized
    // terminal is taken into account.
    out << launcher::fitted(text, launcher::screen_size()) << std::flush;
}

std::string programs_counted(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " program" : " programs");
}

// What typing one answer at a list led to.
enum class Next { same_list, show_list, leave };

// After a program's ending or its checks: the list comes back once Enter is typed.
Next back_to_the_list()
{
    std::cout << "Press Enter to go back to the list." << std::flush;
    std::string enter;
    if (!std::getline(std::cin, enter)) {
        std::cout << '\n';
        return Next::leave;
    }
    return Next::show_list;
}

class Launcher {
public:
    explicit Launcher(Collection collection) : collection_(std::move(collection)) {}

    // Runs the program called `name` alone; gives the status to end with.
    int run_alone(const std::string& name);
    // Checks the tasks of the program called `name` as it is built (or the one
    // task `only`, its number or its id); gives the status to end with.
    int check(const std::string& name, const std::string& only = "");
    // The lists, until q or the end of the input.
    void choose_and_run();

private:
    Collection collection_;
    // Counts from 0, while the screen counts from 1. It is set only from a checked number, from
    // step_of, or by one step forward after a bounds test, so when it holds a value it is a valid
    // index into the steps.
    std::optional<std::size_t> step_;  // the step whose programs are listed; none: the steps

    void show_steps() const;
    void show_step(const Step& step) const;
    Next answer_at_steps(const std::string& answer);
    Next answer_at_step(const std::string& answer);
    bool names_a_program(const std::string& answer) const;
    Next named(const std::string& answer);
    Next run_and_wait(const Program& program);
    Next read_then_offer(const Program& program);
    Next watch(const Program& program);
    Next check_and_wait(const Program& program);
    // Runs the program if it is there to run; false, with the reason said, when not.
    bool start(const Program& program, launcher::Ending& ending);
    // The program called `name`, or null, having said on standard error that there is none.
    const Program* named_on_command_line(const std::string& name) const;
    // The command that runs this launcher, as a learner types it.
    std::string command() const;
};

void Launcher::show_steps() const
{
    const auto& steps = collection_.steps();
    std::ostringstream screen;
    screen << "\nThe teaching collection: " << collection_.programs().size()
           << " small C++ programs to read, run and change,\n"
           << "in " << steps.size() << " steps from the first program on:\n\n";
    for (std::size_t at = 0; at < steps.size(); ++at) {
        std::size_t broken = 0;
        for (const Program& program : steps[at].programs) {
            broken += collection_.build_failure(program) ? 1 : 0;
        }
        screen << std::setw(4) << at + 1 << "  " << std::left << std::setw(28) << steps[at].title
               << std::right << programs_counted(steps[at].programs.size());
        if (broken > 0) {
            screen << ", " << broken << (broken == 1 ? " does" : " do") << " not build";
        }
        screen << '\n';
    }
    const std::filesystem::path& folder = collection_.working_folder();
    if (launcher::can_be_made(folder)) {
        screen << "\nThe programs keep their files in " << folder.string() << '\n';
    } else {
        screen << "\nThe folder for the programs' files, " << folder.string()
               << ", cannot be made. " << way_on(command());
    }
    screen << "\nType a step's number, or a program's name to run it (q leaves): ";
    say(screen.str());
}

void Launcher::show_step(const Step& step) const
{
    std::ostringstream screen;
    screen << "\nStep " << *step_ + 1 << " of " << collection_.steps().size() << ": " << step.title
           << "\n\n";
    for (std::size_t at = 0; at < step.programs.size(); ++at) {
        const Program& program = step.programs[at];
        screen << std::setw(4) << at + 1 << "  " << std::left << std::setw(21) << program.name
               << std::right << program.group << '/' << program.name;
        if (collection_.build_failure(program)) {
            screen << "  (does not build)";
        }
        screen << "\n      " << program.idea
               << (program.kind == "window" ? " (a window program)" : "") << '\n';
    }
    // After the last step, n goes back to all the steps.
    const bool last = *step_ + 1 == collection_.steps().size();
    screen << "\nType a number to run it, s and a number to read its source,\n"
           << "w or c and a number to watch it run or check its tasks,\n"
           << (last ? "n or b for all the steps, q to leave: "
                    : "n for the next step, b for all the steps, q to leave: ");
    say(screen.str());
}

void Launcher::choose_and_run()
{
    Next next = Next::show_list;
    while (next != Next::leave) {
        // After an answer that changed nothing only a short prompt is written, so the message just
        // given stays next to the list it speaks of.
        if (next == Next::show_list) {
            if (step_) {
                show_step(collection_.steps()[*step_]);
            } else {
                show_steps();
            }
        } else {
            std::cout << "> ";
        }
        std::string answer;
        // The end of the input leaves as q does. The line end puts whatever the terminal shows
        // next on a line of its own.
        if (!std::getline(std::cin, answer)) {
            std::cout << '\n';
            return;
        }
        // Trimming once here lets both answer functions compare with "q", "b" or a name exactly,
        // and makes a line of blanks count as Enter alone.
        answer = trimmed(answer);
        // The answer is read against the list last shown: step_ chooses both the list and the
        // function that understands it, so changing step_ is all it takes to move between lists.
        next = step_ ? answer_at_step(answer) : answer_at_steps(answer);
    }
}

Next Launcher::answer_at_steps(const std::string& answer)
{
    const auto& steps = collection_.steps();
    if (answer == "q") {
        return Next::leave;
    }
    // Enter alone, or b at the top, shows the steps again; n goes on to the first step.
    if (answer.empty() || answer == "b") {
        return Next::show_list;
    }
    if (answer == "n") {
        step_ = 0;
        return Next::show_list;
    }
    if (auto number = number_in(answer, steps.size())) {
        step_ = *number - 1;
        return Next::show_list;
    }
    if (names_a_program(answer)) {
        return named(answer);
    }
    say(quoted(answer) + " is not a step or a program: type 1 to " + std::to_string(steps.size()) +
        ", a program's name such as " + collection_.programs().front().name + ", or q.\n");
    return Next::same_list;
}

Next Launcher::answer_at_step(const std::string& answer)
{
    const Step& step = collection_.steps()[*step_];
    if (answer == "q") {
        return Next::leave;
    }
    if (answer.empty()) {
        return Next::show_list;
    }
    if (answer == "b") {
        step_.reset();
        return Next::show_list;
    }
    if (answer == "n") {
        if (*step_ + 1 < collection_.steps().size()) {
            ++*step_;
        } else {
            step_.reset();
        }
        return Next::show_list;
    }
    if (auto number = number_in(answer, step.programs.size())) {
        return run_and_wait(step.programs[*number - 1]);
    }
    if (answer.starts_with("s")) {
        if (auto number = number_in(trimmed(answer.substr(1)), step.programs.size())) {
            return read_then_offer(step.programs[*number - 1]);
        }
    }
    if (answer.starts_with("w")) {
        if (auto number = number_in(trimmed(answer.substr(1)), step.programs.size())) {
            return watch(step.programs[*number - 1]);
        }
    }
    if (answer.starts_with("c")) {
        if (auto number = number_in(trimmed(answer.substr(1)), step.programs.size())) {
            return check_and_wait(step.programs[*number - 1]);
        }
    }
    if (names_a_program(answer)) {
        return named(answer);
    }
    say(quoted(answer) + " is not on this list: type 1 to " + std::to_string(step.programs.size()) +
        ", s, w or c and a number, a program's name, n, b or q.\n");
    return Next::same_list;
}

// A program's name, or s, w or c and a name.
bool Launcher::names_a_program(const std::string& answer) const
{
    return collection_.find(answer) != nullptr ||
           ((answer.starts_with("s ") || answer.starts_with("w ") || answer.starts_with("c ")) &&
            collection_.find(trimmed(answer.substr(2))) != nullptr);
}

// Runs the program named, or shows its source first, its trace, or checks its tasks.
Next Launcher::named(const std::string& answer)
{
    const bool run_it = collection_.find(answer) != nullptr;
    const Program* program = collection_.find(run_it ? answer : trimmed(answer.substr(2)));
    // After the program the list it was chosen from comes back.
    if (run_it) {
        return run_and_wait(*program);
    }
    if (answer.starts_with("c")) {
        return check_and_wait(*program);
    }
    return answer.starts_with("w") ? watch(*program) : read_then_offer(*program);
}

// In a build folder, ./play --check builds the learner's change and checks it, as
// it does from the shell; elsewhere there is no build to check.
Next Launcher::check_and_wait(const Program& program)
{
    if (!collection_.has_tasks(program)) {
        say(program.name + " has no tasks to check" +
            (program.kind == "window" ? ": a window program reads no answers.\n" : ".\n"));
        return Next::same_list;
    }
    if (!collection_.in_build_folder()) {
        check(program.name);  // says where the checks are played
        return Next::same_list;
    }
    std::cout << '\n' << std::flush;
    try {
        launcher::run(collection_.play_script(),
                      collection_.play_script().parent_path(),
                      {"--check", program.name});
    } catch (const std::runtime_error& failure) {
        say("The tasks of " + program.name + " could not be checked: " + failure.what() + ".\n");
    }
    return back_to_the_list();
}

const Program* Launcher::named_on_command_line(const std::string& name) const
{
    const Program* program = collection_.find(name);
    if (program == nullptr) {
        say("There is no program called \"" + name + "\". Run " + command() +
                " alone to see the list.\n",
            std::cerr);
    }
    return program;
}

int Launcher::check(const std::string& name, const std::string& only)
{
    const Program* program = named_on_command_line(name);
    if (program == nullptr) {
        return 2;
    }
    if (!collection_.has_tasks(*program)) {
        say(program->name + " has no tasks to check.\n", std::cerr);
        return 2;
    }
    const auto checker = collection_.checker();
    if (!checker) {
        say("The tasks are checked in the collection's own build: in its source folder,\n"
            "  ./play --check " +
            program->name +
            "\n"
            "builds your change of " +
            program->name + " and checks it. Its tasks are in " +
            (collection_.source_folder(*program) / "tasks.tsv").string() + ".\n");
        return 2;
    }
    if (auto failure = collection_.build_failure(*program)) {
        std::cout << program->name << " does not build. The compiler said:\n\n" << *failure;
        return 1;
    }
    std::cout << "The tasks of " << program->name << ":\n" << std::flush;
    std::vector<std::string> arguments = {"--check",
                                          collection_.executable(*program).string(),
                                          collection_.source_folder(*program).string()};
    if (!only.empty()) {
        arguments.push_back(only);
    }
    try {
        const launcher::Ending ending =
            launcher::run(*checker, collection_.source_folder(*program), arguments);
        return launcher::status_of(ending);
    } catch (const std::runtime_error& failure) {
        say("The tasks of " + program->name + " could not be checked: " + failure.what() + ".\n",
            std::cerr);
        return 2;
    }
}

// Steps through the trace of the program's README session.
Next Launcher::watch(const Program& program)
{
    if (program.kind == "window") {
        say(program.name + " is a window program: only console programs have a trace to watch.\n");
        return Next::same_list;
    }
    const std::filesystem::path trace = launcher::trace_file(collection_, program);
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be examined is treated
    // like a missing trace. The error itself is not looked at.
    if (!std::filesystem::is_regular_file(trace, error)) {
        say("There is no trace of " + program.name + " to watch: " + trace.string() +
            " is missing.\n");
        if (collection_.in_build_folder()) {
            std::cout << "The trace build records every trace (it needs gdb):\n"
                      << "  cmake --preset trace && cmake --build --preset trace\n";
        }
        return Next::same_list;
    }
    // A false result ends the launcher; otherwise the list is drawn again, since the trace has
    // taken over the screen.
    if (!launcher::watch(trace, launcher::screen_size(), std::cin, std::cout)) {
        return Next::leave;
    }
    return Next::show_list;
}

bool Launcher::start(const Program& program, launcher::Ending& ending)
{
    if (auto failure = collection_.build_failure(program)) {
        const launcher::ScreenSize screen = launcher::screen_size();
        const std::string heading =
            launcher::fitted('\n' + program.name + " does not build: " + compiler_found(*failure) +
                                 " What it said, a screen at a time:\n\n",
                             screen);
        std::cout << heading;
        const auto heading_rows =
            static_cast<int>(std::count(heading.begin(), heading.end(), '\n'));
        if (launcher::page_text(
                *failure, "the compiler's message", screen, std::cin, std::cout, heading_rows)) {
            std::cout << '\n';
        }
        say("Mend the error, then ./play " + program.name + " builds and runs it again.\n");
        return false;
    }
    const std::filesystem::path executable = collection_.executable(program);
    std::error_code error;
    if (!std::filesystem::is_regular_file(executable, error)) {
        say('\n' + program.name + " is not there to run: " + executable.string() +
            (collection_.in_build_folder() ? " is not built yet (./play builds it).\n"
                                           : " is missing.\n"));
        return false;
    }
    const std::filesystem::path& folder = collection_.working_folder();
    std::filesystem::create_directories(folder, error);
    if (error) {
        say('\n' + program.name + " cannot run: the folder for the programs' files,\n  " +
            folder.string() + "\ncould not be made (" + error.message() + ").\n" +
            way_on(command()));
        return false;
    }
    std::cout << '\n' << std::flush;
    try {
        ending = launcher::run(executable, folder);
    } catch (const std::runtime_error& failure) {
        say(program.name + " could not be started: " + failure.what() + ".\n");
        return false;
    }
    say('\n' + ending_in_words(program, ending) + '\n');
    return true;
}

Next Launcher::run_and_wait(const Program& program)
{
    launcher::Ending ending;
    start(program, ending);
    return back_to_the_list();
}

Next Launcher::read_then_offer(const Program& program)
{
    const std::filesystem::path folder = collection_.source_folder(program);
    const auto files = collection_.sources(program);
    // Nothing has been paged yet, so the list is still in view and a short prompt is enough.
    if (files.empty()) {
        say("The source of " + program.name + " is not here: " + folder.string() +
            " holds none.\n");
        return Next::same_list;
    }
    std::cout << '\n';
    // The pager reads from the same input as the question after it, so both take their answers in
    // turn from one stream.
    launcher::page(program.name + ", in " + folder.string() + ":",
                   files,
                   launcher::screen_size(),
                   std::cin,
                   std::cout);
    say("Type r and Enter to run " + program.name + ", or Enter to go back: ");
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cout << '\n';
        return Next::leave;
    }
    // Only r runs the program; any other answer, Enter included, goes back to the list. Running it
    // this way adds the usual wait for Enter afterwards.
    if (trimmed(answer) == "r") {
        return run_and_wait(program);
    }
    return Next::show_list;
}

std::string Launcher::command() const
{
#ifdef _WIN32
    const std::string launcher = "teaching-collection.exe";
#else
    const std::string launcher = "teaching-collection";
#endif
    // Used in the messages that tell a learner what to type, so that the advice fits the place the
    // launcher was started from.
    return collection_.in_build_folder() ? "./play" : launcher;
}

int Launcher::run_alone(const std::string& name)
{
    const Program* program = named_on_command_line(name);
    if (program == nullptr) {
        return 2;
    }
    launcher::Ending ending;
    if (!start(*program, ending)) {
        return 1;
    }
    return launcher::status_of(ending);
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "--help" || argument == "-h") {
        say(help);
        return 0;
    }
    const bool check = (argc == 3 || argc == 4) && std::string(argv[1]) == "--check";
    if ((argc > 2 && !check) || (argument.starts_with("-") && !check)) {
        std::cerr << "Usage: teaching-collection [PROGRAM]  (--help tells more)\n"
                  << "       teaching-collection --check PROGRAM [TASK]\n";
        return 2;
    }
    try {
        Launcher launcher(Collection::around(launcher::own_path()));
        if (check) {
            return launcher.check(argv[2], argc == 4 ? argv[3] : "");
        }
        if (argc == 2) {
            return launcher.run_alone(argument);
        }
        launcher.choose_and_run();
        return 0;
    } catch (const std::exception& error) {
        say(std::string("teaching-collection: ") + error.what() + '\n', std::cerr);
        keep_own_window_open();
        return 1;
    }
}
