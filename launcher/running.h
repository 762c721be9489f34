// running: starts a program in the working folder on the same console, waits for
// its end, and tells that end in words.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "collection.h"

namespace launcher {

// How a program ended: with an exit status, or (on POSIX systems) by a signal.
struct Ending {
    bool by_signal = false;
    int status = 0;            // the exit status, or the number of the signal
    bool interrupted = false;  // on Windows: Ctrl+C or Ctrl+Break came while it ran
};

// Runs the executable (with the arguments given, none for a program of the
// collection) with the launcher's own console as its input and output, in
// `folder`, and waits for it. Ctrl+C stops the program, not the launcher. Throws
// std::runtime_error, saying why, when it cannot be started: its folder cannot be
// entered, or the executable cannot be run.
Ending run(const std::filesystem::path& executable, const std::filesystem::path& folder,
           const std::vector<std::string>& arguments = {});

// One sentence: the program, how it ended in words, and its status,
// e.g. "sum_two stopped because the input ended (status 1)."
std::string ending_in_words(const Program& program, const Ending& ending);

// The status that the launcher itself ends with after running one program alone:
// the program's own, or 128 and the signal's number, as a shell gives it.
int status_of(const Ending& ending);

}  // namespace launcher
