// shell_run: runs a file program through the shell, for the two situations the
// harness cannot set up by itself: standard output on a device where every write
// fails, and a cap on the memory the program may take.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "harness.h"

namespace shell_run {

// AddressSanitizer reserves a vast address space at start, so no cap can hold there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool memory_cap_holds = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool memory_cap_holds = false;
#else
inline constexpr bool memory_cap_holds = true;
#endif
#else
inline constexpr bool memory_cap_holds = true;
#endif

// The shell reads `command` from its input and runs it in the working folder.
inline harness::Run through_shell(const std::string& command)
{
    harness::Run run;
    run.program = "/bin/sh";
    run.input = command + "\n";
    return run;
}

// The program with its standard output on /dev/full.
inline harness::Run output_on_full_device(const std::string& program)
{
    return through_shell("exec '" + program + "' >/dev/full");
}

// The program with at most `kibibytes` of address space. The long rosters it is
// given take a while byte by byte (file_cipher's two passes over 2 MB take about
// 15 s of one core), so it has more time than usual, with room for a busy machine.
inline harness::Run memory_capped(const std::string& program, int kibibytes)
{
    harness::Run run =
        through_shell("ulimit -v " + std::to_string(kibibytes) + " && exec '" + program + "'");
    run.time_limit = std::chrono::seconds(45);  // CTest stops a test at 60
    return run;
}

// The program as an ordinary user, so that read-only files and folders hold even
// when the tests run as root; `prepare` makes them read-only.
inline harness::Run unprivileged(const std::string& program,
                                 std::function<void(const std::filesystem::path&)> prepare)
{
    harness::Run run;
    run.program = program;
    run.unprivileged = true;
    run.prepare = std::move(prepare);
    return run;
}

// A cap far below the long rosters the tests give, and well above what the
// programs need (under 8 MiB each).
constexpr int memory_cap_kibibytes = 16 * 1024;
constexpr std::size_t long_line_length = 24'000'000;

}  // namespace shell_run
