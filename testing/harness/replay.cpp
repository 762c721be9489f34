// replay: plays transcripts against a built program and reports the first difference.
// Usage:
//   replay PROGRAM FILE   plays FILE, a .session transcript or a README.md whose
//                         ```session blocks are played one after the other
//   replay --crlf PROGRAM FILE
//                         plays FILE as a console of Windows shows it: every line
//                         break CR LF, both ways, and an abort ending with status 3
//   replay --parse FILE   prints the transcripts of FILE as one JSON object, for
//                         scripts that play them elsewhere (under wine, in a browser)
//   replay --list FOLDER...
//                         prints the files that hold the transcripts of each
//                         program's folder, one a line: the one finder of them
//   replay --record PROGRAM [--clock SECOND] ANSWER...
//                         plays the answers to PROGRAM, each once it has been quiet
//                         for a moment, and prints what happened as a transcript
//   replay --tasks FOLDER prints the tasks of a program's folder (tasks.tsv and
//                         its checks) as one JSON object, for the web site; fails
//                         when a task's `find` is not in its file
//   replay --check PROGRAM FOLDER [TASK]
//                         plays the checks of the folder's tasks (or of TASK alone,
//                         its id or its number) against PROGRAM, and tells for each
//                         whether it is done or where it first differs
//                         (testing/harness/TASKS.md)
//   replay --difference EXPECTED ACTUAL [WHAT]
//                         tells where the file ACTUAL first differs from the file
//                         EXPECTED, in the words of a failed transcript (WHAT names
//                         the text, the output when not given), and ends with status
//                         1; prints nothing when they are the same: the one first
//                         difference of the tests, for the stages not in C++
//   replay --faketime     prints where the build found libfaketime
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "harness.h"
#include "tasks.h"

namespace {

const char* const usage =
    "usage: replay [--crlf] PROGRAM TRANSCRIPT\n"
    "       replay --parse TRANSCRIPT\n"
    "       replay --list FOLDER...\n"
    "       replay --tasks FOLDER\n"
    "       replay --check PROGRAM FOLDER [TASK]\n"
    "       replay --record PROGRAM [--clock SECOND] ANSWER...\n"
    "       replay --difference EXPECTED ACTUAL [WHAT]\n"
    "       replay --faketime\n";

std::string with_crlf(const std::string& text)
{
    std::string converted;
    for (const char c : text) {
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return converted;
}

// The transcript as a console of Windows gives it: each line break of the output
// and of the answers is CR LF, and an abort ends a program with status 3.
harness::Transcript on_windows_console(harness::Transcript transcript)
{
    for (harness::Exchange& exchange : transcript.dialogue) {
        exchange.output_before = with_crlf(exchange.output_before);
        exchange.answer = with_crlf(exchange.answer);
    }
    transcript.output_after = with_crlf(transcript.output_after);
    if (transcript.end == "signal SIGABRT") {
        transcript.end = "exit 3";
    }
    return transcript;
}

int play(const std::string& program, const std::string& file, bool crlf)
{
    std::vector<harness::Transcript> transcripts = harness::transcripts_in_file(file);
    if (crlf) {
        for (harness::Transcript& transcript : transcripts) {
            transcript = on_windows_console(transcript);
        }
    }
    if (transcripts.empty()) {
        std::cerr << file << ": no session to play\n";
        return 1;
    }
    int failures = 0;
    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        const std::string fault = harness::replay(program, transcripts[i]);
        if (!fault.empty()) {
            std::cout << file << ", session " << i + 1 << ": " << fault << "\n";
            ++failures;
        }
    }
    std::cout << transcripts.size() - static_cast<std::size_t>(failures) << " passed, " << failures
              << " failed\n";
    return failures == 0 ? 0 : 1;
}

// Every line of the text after the first begins with `indent`.
std::string indented(const std::string& text, const std::string& indent)
{
    std::string shifted;
    for (const char c : text) {
        shifted += c;
        if (c == '\n') {
            shifted += indent;
        }
    }
    return shifted;
}

// Checks the tasks of the folder (or the one task `only`, its id or its number)
// against the program, each in the order of tasks.tsv: done, or its hint and the
// first difference.
int check(const std::string& program, const std::string& folder, const std::string& only)
{
    const std::vector<harness::Task> tasks = harness::tasks_in_folder(folder);
    if (tasks.empty()) {
        std::cerr << folder << " has no tasks (no tasks.tsv)\n";
        return 2;
    }
    int played = 0;
    int done = 0;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const harness::Task& task = tasks[i];
        if (!only.empty() && task.id != only && std::to_string(i + 1) != only) {
            continue;
        }
        ++played;
        std::cout << "Task " << i + 1 << ": " << task.title << "\n";
        const std::string difference = harness::check_task(program, task);
        if (difference.empty()) {
            std::cout << "  Done.\n";
            ++done;
        } else {
            std::cout << "  Not done yet. Hint: " << task.hint << "\n  "
                      << indented(difference, "  ") << "\n";
        }
    }
    if (played == 0) {
        std::cerr << folder << " has no task " << only << "\n";
        return 2;
    }
    std::cout << "Tasks done: " << done << " of " << played << ".\n";
    return done == played ? 0 : 1;
}

// A draft of the program's transcript, from a real run with these answers.
int record(const std::string& program, std::vector<std::string> answers)
{
    harness::Run run;
    run.program = program;
    if (answers.size() >= 2 && answers[0] == "--clock") {
        run.clock = static_cast<std::time_t>(std::stoll(answers[1]));
        answers.erase(answers.begin(), answers.begin() + 2);
    }
    run.answers_when_quiet = answers;
    const harness::Outcome outcome = harness::run(run);
    harness::Transcript draft;
    draft.clock = run.clock;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < outcome.answered_after.size(); ++i) {
        const std::size_t until = outcome.answered_after[i];
        draft.dialogue.push_back({outcome.out.substr(shown, until - shown), answers[i] + "\n"});
        shown = until;
    }
    draft.output_after = outcome.out.substr(shown);
    if (outcome.exit_status || outcome.signal) {
        draft.end = outcome.end();
    }
    std::cout << harness::transcript_text(draft);
    if (!draft.end) {
        std::cerr << "replay: the program " << outcome.end() << "\n";
        return 1;
    }
    return 0;
}

// Where the file `actual` first differs from the file `expected`, as the harness says it.
int difference(const std::string& expected, const std::string& actual, const std::string& what)
{
    for (const std::string& file : {expected, actual}) {
        if (!std::filesystem::is_regular_file(file)) {
            throw std::runtime_error("no file " + file);
        }
    }
    const std::string said =
        harness::first_difference(harness::read_file(expected), harness::read_file(actual), what);
    if (said.empty()) {
        return 0;
    }
    std::cout << said << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        if (arguments.size() == 1 && arguments[0] == "--faketime") {
            std::cout << harness::faketime_library() << "\n";
            return 0;
        }
        if (arguments.size() == 2 && arguments[0] == "--parse") {
            std::cout << harness::transcripts_as_json(harness::transcripts_in_file(arguments[1]));
            return 0;
        }
        if (arguments.size() >= 2 && arguments[0] == "--list") {
            for (std::size_t i = 1; i < arguments.size(); ++i) {
                for (const auto& file : harness::transcript_files(arguments[i])) {
                    std::cout << file.string() << "\n";
                }
            }
            return 0;
        }
        if (arguments.size() == 2 && arguments[0] == "--tasks") {
            const auto tasks = harness::tasks_in_folder(arguments[1]);
            harness::check_places(arguments[1], tasks);
            std::cout << harness::tasks_as_json(tasks);
            return 0;
        }
        if ((arguments.size() == 3 || arguments.size() == 4) && arguments[0] == "--check") {
            return check(arguments[1], arguments[2], arguments.size() == 4 ? arguments[3] : "");
        }
        if ((arguments.size() == 3 || arguments.size() == 4) && arguments[0] == "--difference") {
            return difference(
                arguments[1], arguments[2], arguments.size() == 4 ? arguments[3] : "output");
        }
        if (arguments.size() >= 2 && arguments[0] == "--record") {
            return record(arguments[1], {arguments.begin() + 2, arguments.end()});
        }
        if (arguments.size() == 2 && !arguments[0].starts_with("--")) {
            return play(arguments[0], arguments[1], false);
        }
        if (arguments.size() == 3 && arguments[0] == "--crlf") {
            return play(arguments[1], arguments[2], true);
        }
    } catch (const std::runtime_error& fault) {
        std::cerr << "replay: " << fault.what() << "\n";
        return 2;
    }
    std::cerr << usage;
    return 2;
}
