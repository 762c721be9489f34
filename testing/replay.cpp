// replay: plays transcripts against a built program and reports the first difference.
// Usage:
//   replay PROGRAM FILE   plays FILE, a .session transcript or a README.md whose
//                         ```session blocks are played one after the other
//   replay --parse FILE   prints the transcripts of FILE as one JSON object, for
//                         scripts that play them elsewhere (under wine, in a browser)
//   replay --faketime     prints where the build found libfaketime
#include <iostream>
#include <stdexcept>

#include "harness.h"

namespace {

const char* const usage =
    "usage: replay PROGRAM TRANSCRIPT\n"
    "       replay --parse TRANSCRIPT\n"
    "       replay --faketime\n";

int play(const std::string& program, const std::string& file)
{
    const std::vector<harness::Transcript> transcripts = harness::transcripts_in_file(file);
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
        if (arguments.size() == 2 && !arguments[0].starts_with("--")) {
            return play(arguments[0], arguments[1]);
        }
    } catch (const std::runtime_error& fault) {
        std::cerr << "replay: " << fault.what() << "\n";
        return 2;
    }
    std::cerr << usage;
    return 2;
}
