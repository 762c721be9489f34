// watch: steps through a recorded trace of a program in the terminal: the line about
// to run with a few around it, the variables that changed, and the output so far.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "collection.h"
#include "json.h"
#include "pager.h"

namespace launcher {

// Where the trace of the program's README session lies: beside the programs in an
// installed copy (traces/NAME.json), in the trace build in a build folder
// (build/trace/traces/NAME.json, which cmake --build --preset trace records).
std::filesystem::path trace_file(const Collection& collection, const Program& program);

// One screen of the trace: step `at` (0 to the number of steps; the number of steps
// itself is the screen after the last step, how the run ended), within `screen`.
std::string watch_screen(const Json& trace, std::size_t at, ScreenSize screen);

// Shows the trace in `file` a step at a time: Enter goes on, b goes back, a number goes
// to that step, q leaves. False when the input ended; a trace that cannot be read is
// said so.
bool watch(const std::filesystem::path& file, ScreenSize screen, std::istream& in,
           std::ostream& out);

}  // namespace launcher
