// seek_log: runs a file program under strace, which logs its openings and seeks,
// and tells, for every file of the working folder it opened, the positions it set
// there from the file's beginning, in order. So a test sees each seekg and seekp
// that reached the file.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell_run.h"

namespace seek_log {

struct OpenedFile {
    std::string name;
    std::vector<long long> positions;  // each position set, in the order they were set

    bool operator==(const OpenedFile&) const = default;
};

inline constexpr char log_name[] = "seeks.log";

// The program under strace, which writes the opening and seeking calls to
// seeks.log. LeakSanitizer cannot run under a tracer, so a sanitizer build
// leaves leaks to the other tests here.
inline harness::Run logging_seeks(const std::string& program)
{
    return shell_run::through_shell(
        std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ") +
        "exec strace -qq -e trace=openat,lseek -e signal=none -o " + log_name + " '" + program +
        "'");
}

// One entry per opening of a file named without a folder, as the programs name theirs.
inline std::vector<OpenedFile> opened_files(const std::string& log)
{
    const std::regex opening(R"re(openat\(AT_FDCWD, "([^"/]+)", .*\) = (\d+))re");
    const std::regex seek(R"re(lseek\((\d+), (\d+), SEEK_SET\))re");
    std::vector<OpenedFile> files;
    std::vector<std::pair<std::string, std::size_t>> open_by_descriptor;
    std::istringstream lines(log);
    std::string line;
    std::smatch found;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, found, opening)) {
            files.push_back({found[1], {}});
            open_by_descriptor.emplace_back(found[2], files.size() - 1);
        } else if (std::regex_search(line, found, seek)) {
            // The latest opening with this descriptor is the file it stands for.
            for (auto it = open_by_descriptor.rbegin(); it != open_by_descriptor.rend(); ++it) {
                if (it->first == found[1]) {
                    files[it->second].positions.push_back(std::stoll(found[2]));
                    break;
                }
            }
        }
    }
    return files;
}

// 0, 1, ..., last: a position set before every byte and one after the last.
inline std::vector<long long> every_position_up_to(long long last)
{
    std::vector<long long> positions;
    for (long long position = 0; position <= last; ++position) {
        positions.push_back(position);
    }
    return positions;
}

}  // namespace seek_log
