// harness: runs a built program as a player would, and reads back everything it did.
// Each run gets a fresh temporary working folder, the input it is given, and a time limit.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// One answer of a dialogue: the output that must have appeared before it is typed.
struct Exchange {
    std::string output_before;
    std::string answer;  // sent as typed, the line break included
};

struct Run {
    std::string program;  // path of the executable
    // Everything typed, sent at once; standard input is then closed.
    std::string input;
    // Instead of `input`: answers sent one by one, each only after the output
    // before it has appeared, so a prompt that was not flushed is caught.
    std::vector<Exchange> dialogue;
    std::map<std::string, std::string> files;  // placed in the working folder first
    // Runs in the test before the program starts, e.g. to make the folder read-only.
    std::function<void(const std::filesystem::path& folder)> prepare;
    std::optional<std::time_t> clock;      // a fixed calendar time for the program
    std::vector<std::string> environment;  // extra NAME=VALUE settings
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
    std::map<std::string, std::string> files;  // regular files left in the folder

    // "exit 0", "signal SIGABRT" or "timed out".
    std::string end() const;
};

Outcome run(const Run& request);

// The commonest run: everything typed at once, at a fixed second when one is given.
Outcome play(const std::string& program, const std::string& typed,
             std::optional<std::time_t> clock = {});

// The settings that freeze a program's calendar clock at `second` (through
// libfaketime, preloaded), for any test that starts a program itself.
std::vector<std::string> frozen_clock(std::time_t second);

// The first second from 2026-01-01 on for which `suits` holds, so that a test can
// pick a second whose draws give the case it needs. Throws when no second of the
// million after it does.
std::time_t first_second_where(const std::function<bool(std::time_t second)>& suits);

// The values the program's generator gives after it is seeded with `second`,
// as srand(second) and rand() give them in this process.
std::vector<int> draws_after_seed(std::time_t second, int count);

// A transcript shows a whole dialogue as it stands on the terminal: the
// program's output, each answer in «» followed by the line break that the
// player typed, and, at the very end, how the program ended: [exit N] or
// [signal NAME]. A first line "% clock N" fixes the calendar time at second N.
struct Transcript {
    std::vector<Exchange> dialogue;
    std::string output_after;  // output after the last answer
    std::optional<std::string> end;
    std::optional<std::time_t> clock;
};

Transcript parse_transcript(const std::string& text);

// Every ```session block of a Markdown file.
std::vector<Transcript> sessions_in_markdown(const std::string& text);

// Plays the transcript against the program; empty when everything matched,
// otherwise a description of the first difference.
std::string replay(const std::string& program, const Transcript& transcript);

// Where two texts first differ, with a little of both around it; empty when equal.
std::string first_difference(const std::string& expected, const std::string& actual);

std::string read_file(const std::filesystem::path& path);

}  // namespace harness
