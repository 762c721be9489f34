// harness: runs a built program as a player would, and reads back everything it did.
// Each run gets a fresh temporary working folder, the input it is given, and a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "transcript.h"

namespace harness {

struct Run {
    // The executable's path (or a name looked up on PATH); empty for the program under test.
    std::string program;
    std::vector<std::string> arguments;  // none for the programs of the collection
    // Everything typed, sent at once; standard input is then closed.
    std::string input;
    // Instead of `input`: answers sent one by one, each only after the output
    // before it has appeared, so a prompt that was not flushed is caught.
    std::vector<Exchange> dialogue;
    // Instead of both: answers each typed (with its line break) once the program
    // has written nothing for a moment, to draft a transcript of a real run.
    std::vector<std::string> answers_when_quiet;
    std::map<std::string, std::string> files;  // placed in the working folder first
    // Runs in the test before the program starts, e.g. to make the folder read-only.
    std::function<void(const std::filesystem::path& folder)> prepare;
    std::optional<std::time_t> clock;  // a fixed calendar time for the program
    // Changes to the environment the tests run in, in order: NAME=VALUE sets
    // NAME (in place of the value it had), NAME alone takes it out.
    std::vector<std::string> environment;
    std::chrono::milliseconds time_limit{10'000};
    // Run as an ordinary user even when the tests run as root, so that file
    // permissions hold (root may write into a read-only folder). The folder and
    // the files placed in it then belong to that user.
    bool unprivileged = false;
};

struct Outcome {
    std::string out;
    std::string err;
    std::optional<int> exit_status;  // set when the program exited
    std::optional<int> signal;       // set when a signal ended it
    bool timed_out = false;
    // What the dialogue expected and did not see (empty when it went as written).
    std::string dialogue_fault;
    // For answers_when_quiet: how much output had come when each answer was typed.
    std::vector<std::size_t> answered_after;
    std::map<std::string, std::string> files;  // regular files left in the folder

    // "exit 0", "signal SIGABRT" or "timed out".
    std::string end() const;
};

Outcome run(const Run& request);

// A run of `program` with `arguments` and nothing else set: a command's run.
Run command(const std::string& program, const std::vector<std::string>& arguments = {});

// Starts the run's program (with its arguments, environment and clock) in
// `folder` with its standard input, output and error on the descriptors given,
// and leaves it running: for a test that watches a program while it runs.
// Gives its process id; the caller waits for it.
pid_t start(const Run& request, const std::filesystem::path& folder, int input, int output,
            int errors);

// The commonest run: everything typed at once to the program under test, at a
// fixed second when one is given.
Outcome play(const std::string& typed, std::optional<std::time_t> clock = {});

// The program under test and its source folder. Every test executable is built
// knowing them as PROGRAM_PATH and PROGRAM_DIR, and hands them to the harness
// below, before any test runs; runs that name no program run this one.
void set_program_under_test(const std::string& program, const std::filesystem::path& folder);
#if defined(PROGRAM_PATH) && defined(PROGRAM_DIR)
inline const bool program_under_test_is_set =
    (set_program_under_test(PROGRAM_PATH, PROGRAM_DIR), true);
#endif

// The settings that freeze a program's calendar clock at `second` (through
// libfaketime, preloaded), for any test that starts a program itself.
std::vector<std::string> frozen_clock(std::time_t second);

// Where the build found libfaketime.
std::string faketime_library();

// The first second from 2026-01-01 on for which `suits` holds, so that a test can
// pick a second whose draws give the case it needs. Throws when no second of the
// million after it does.
std::time_t first_second_where(const std::function<bool(std::time_t second)>& suits);

// The values the program's generator gives after it is seeded with `second`,
// as srand(second) and rand() give them in this process.
std::vector<int> draws_after_seed(std::time_t second, int count);

// The first `count` draws after seeding with `second`, each made a value from
// `lowest` to `highest` as every program of the collection makes it,
// rand() % (highest - lowest + 1) + lowest: the scores or winners of a program
// that makes all its draws alike.
std::vector<int> values_after_seed(std::time_t second, int count, int lowest, int highest);

// Plays the transcript against the program; empty when everything matched,
// otherwise a description of the first difference.
std::string replay(const std::string& program, const Transcript& transcript);

// Plays the transcript against the program with these files in its working
// folder first; gives everything that happened, and the first difference
// (empty when the dialogue went as written).
std::pair<Outcome, std::string> play_with_files(const std::string& program,
                                                const Transcript& transcript,
                                                const std::map<std::string, std::string>& files);

// Plays the transcript in `file` (a name relative to the folder of the program
// under test, e.g. "refused_moves.session") against the program under test,
// and gives everything that happened, for the checks a transcript cannot state
// (standard error, files). Throws std::runtime_error when the dialogue did not
// go as written.
Outcome play_transcript(const std::filesystem::path& file);

// Where two texts first differ, with a little of both around it; empty when equal.
// `what` names the text: the output, or a file the program wrote.
std::string first_difference(const std::string& expected, const std::string& actual,
                             const std::string& what = "output");

std::string read_file(const std::filesystem::path& path);

}  // namespace harness
