// replay: plays transcripts against a built program and reports the first difference.
// Usage: replay PROGRAM FILE, where FILE is a .session transcript or a README.md
// whose ```session blocks are played one after the other.
#include <iostream>

#include "harness.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: replay PROGRAM TRANSCRIPT\n";
        return 2;
    }
    const std::string program = argv[1];
    const std::string file = argv[2];
    const std::string text = harness::read_file(file);
    std::vector<harness::Transcript> transcripts;
    if (file.ends_with(".md")) {
        transcripts = harness::sessions_in_markdown(text);
    } else {
        transcripts.push_back(harness::parse_transcript(text));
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
