// teaching-collection: the launcher of the collection.
// Lists the programs step by step in the learners' order, runs the one chosen in one
// working folder, and keeps its ending on screen until Enter is typed.
//   teaching-collection        choose from the list
//   teaching-collection NAME   run one program at once
#include <cstddef>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "collection.h"
#include "pager.h"
#include "running.h"
#include "watch.h"

namespace {

using launcher::Collection;
using launcher::Program;
using launcher::Step;

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The number 1 to `count` that the answer is, if it is one.
std::optional<std::size_t> number_in(const std::string& answer, std::size_t count)
{
    if (answer.empty() || answer.size() > 3 ||
        answer.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const std::size_t number = std::stoul(answer);
    if (number < 1 || number > count) {
        return std::nullopt;
    }
    return number;
}

std::string programs_counted(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " program" : " programs");
}

// What typing one answer at a list led to.
enum class Next { same_list, show_list, leave };

class Launcher {
public:
    explicit Launcher(Collection collection) : collection_(std::move(collection)) {}

    // Runs the program called `name` alone; gives the status to end with.
    int run_alone(const std::string& name);
    // The lists, until q or the end of the input.
    void choose_and_run();

private:
    Collection collection_;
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
    // Runs the program if it is there to run; false, with the reason said, when not.
    bool start(const Program& program, launcher::Ending& ending);
    std::optional<std::size_t> step_of(const Program& program) const;
};

void Launcher::show_steps() const
{
    const auto& steps = collection_.steps();
    std::cout << "\nThe teaching collection: " << collection_.programs().size()
              << " small C++ programs to read, run and change,\n"
              << "in " << steps.size() << " steps from the first program on:\n\n";
    for (std::size_t at = 0; at < steps.size(); ++at) {
        std::size_t broken = 0;
        for (const Program& program : steps[at].programs) {
            broken += collection_.build_failure(program) ? 1 : 0;
        }
        std::cout << std::setw(4) << at + 1 << "  " << std::left << std::setw(28) << steps[at].title
                  << std::right << programs_counted(steps[at].programs.size());
        if (broken > 0) {
            std::cout << ", " << broken << (broken == 1 ? " does" : " do") << " not build";
        }
        std::cout << '\n';
    }
    std::cout << "\nThe programs keep their files in " << collection_.working_folder().string()
              << "\n\nType a step's number, or a program's name to run it"
              << " (q leaves): ";
}

void Launcher::show_step(const Step& step) const
{
    std::cout << "\nStep " << *step_ + 1 << " of " << collection_.steps().size() << ": "
              << step.title << "\n\n";
    for (std::size_t at = 0; at < step.programs.size(); ++at) {
        const Program& program = step.programs[at];
        std::cout << std::setw(4) << at + 1 << "  " << std::left << std::setw(21) << program.name
                  << std::right << program.group << '/' << program.name;
        if (collection_.build_failure(program)) {
            std::cout << "  (does not build)";
        }
        std::cout << "\n      " << program.idea
                  << (program.kind == "window" ? " (a window program)" : "") << '\n';
    }
    std::cout << "\nType a number to run it, s and a number to read its source first,\n"
              << "w and a number to watch it run, n for the next step, b for all the steps,\n"
              << "q to leave: ";
}

void Launcher::choose_and_run()
{
    Next next = Next::show_list;
    while (next != Next::leave) {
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
        if (!std::getline(std::cin, answer)) {
            std::cout << '\n';
            return;
        }
        answer = trimmed(answer);
        next = step_ ? answer_at_step(answer) : answer_at_steps(answer);
    }
}

Next Launcher::answer_at_steps(const std::string& answer)
{
    const auto& steps = collection_.steps();
    if (answer == "q") {
        return Next::leave;
    }
    if (auto number = number_in(answer, steps.size())) {
        step_ = *number - 1;
        return Next::show_list;
    }
    if (names_a_program(answer)) {
        return named(answer);
    }
    std::cout << '"' << answer << "\" is not a step or a program: type 1 to " << steps.size()
              << ", a program's name such as " << collection_.programs().front().name
              << ", or q.\n";
    return Next::same_list;
}

Next Launcher::answer_at_step(const std::string& answer)
{
    const Step& step = collection_.steps()[*step_];
    if (answer == "q") {
        return Next::leave;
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
    if (names_a_program(answer)) {
        return named(answer);
    }
    std::cout << '"' << answer << "\" is not on this list: type 1 to " << step.programs.size()
              << ", s and a number, a program's name, n, b or q.\n";
    return Next::same_list;
}

// A program's name, or s and a name, or w and a name.
bool Launcher::names_a_program(const std::string& answer) const
{
    return collection_.find(answer) != nullptr ||
           ((answer.starts_with("s ") || answer.starts_with("w ")) &&
            collection_.find(trimmed(answer.substr(2))) != nullptr);
}

// Runs the program named, or shows its source first, or its trace.
Next Launcher::named(const std::string& answer)
{
    const bool run_it = collection_.find(answer) != nullptr;
    const Program* program = collection_.find(run_it ? answer : trimmed(answer.substr(2)));
    // After the program the list of its step comes back.
    step_ = step_of(*program);
    if (run_it) {
        return run_and_wait(*program);
    }
    return answer.starts_with("w") ? watch(*program) : read_then_offer(*program);
}

// Steps through the trace of the program's README session.
Next Launcher::watch(const Program& program)
{
    if (program.kind == "window") {
        std::cout << program.name << " is a window program: only console programs have a "
                  << "trace to watch.\n";
        return Next::same_list;
    }
    const std::filesystem::path trace = launcher::trace_file(collection_, program);
    std::error_code error;
    if (!std::filesystem::is_regular_file(trace, error)) {
        std::cout << "There is no trace of " << program.name << " to watch: " << trace.string()
                  << " is missing.\n";
        if (collection_.in_build_folder()) {
            std::cout << "The trace build records every trace (it needs gdb):\n"
                      << "  cmake --preset trace && cmake --build --preset trace\n";
        }
        return Next::same_list;
    }
    if (!launcher::watch(trace, launcher::screen_size(), std::cin, std::cout)) {
        return Next::leave;
    }
    return Next::show_list;
}

std::optional<std::size_t> Launcher::step_of(const Program& program) const
{
    const auto& steps = collection_.steps();
    for (std::size_t at = 0; at < steps.size(); ++at) {
        if (steps[at].title == program.step) {
            return at;
        }
    }
    return std::nullopt;
}

bool Launcher::start(const Program& program, launcher::Ending& ending)
{
    if (auto failure = collection_.build_failure(program)) {
        std::cout << '\n'
                  << program.name << " does not build. The compiler said:\n\n"
                  << *failure << "\nMend the error, then ./play " << program.name
                  << " builds and runs it again.\n";
        return false;
    }
    const std::filesystem::path executable = collection_.executable(program);
    std::error_code error;
    if (!std::filesystem::is_regular_file(executable, error)) {
        std::cout << '\n' << program.name << " is not there to run: " << executable.string();
        std::cout << (collection_.in_build_folder() ? " is not built yet (./play builds it).\n"
                                                    : " is missing.\n");
        return false;
    }
    std::filesystem::create_directories(collection_.working_folder(), error);
    std::cout << '\n' << std::flush;
    ending = launcher::run(executable, collection_.working_folder());
    std::cout << '\n' << ending_in_words(program, ending) << '\n';
    return true;
}

Next Launcher::run_and_wait(const Program& program)
{
    launcher::Ending ending;
    start(program, ending);
    std::cout << "Press Enter to go back to the list." << std::flush;
    std::string enter;
    if (!std::getline(std::cin, enter)) {
        std::cout << '\n';
        return Next::leave;
    }
    return Next::show_list;
}

Next Launcher::read_then_offer(const Program& program)
{
    const std::filesystem::path folder = collection_.source_folder(program);
    const auto files = launcher::source_files(folder);
    if (files.empty()) {
        std::cout << "The source of " << program.name << " is not here: " << folder.string()
                  << " holds none.\n";
        return Next::same_list;
    }
    std::cout << '\n';
    launcher::page(program.name + ", in " + folder.string() + ":",
                   files,
                   launcher::screen_size(),
                   std::cin,
                   std::cout);
    std::cout << "Type r and Enter to run " << program.name
              << ", or Enter to go back: " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cout << '\n';
        return Next::leave;
    }
    if (trimmed(answer) == "r") {
        return run_and_wait(program);
    }
    return Next::show_list;
}

int Launcher::run_alone(const std::string& name)
{
    const Program* program = collection_.find(name);
    if (program == nullptr) {
        std::cerr << "There is no program called \"" << name << "\". Run "
                  << (collection_.in_build_folder() ? "./play" : "teaching-collection")
                  << " alone to see the list.\n";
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
    try {
        Launcher launcher(Collection::around(launcher::own_path()));
        if (argc > 2) {
            std::cerr << "Usage: teaching-collection [PROGRAM]\n";
            return 2;
        }
        if (argc == 2) {
            return launcher.run_alone(argv[1]);
        }
        launcher.choose_and_run();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "teaching-collection: " << error.what() << '\n';
        return 1;
    }
}
