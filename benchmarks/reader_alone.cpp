// reader_alone: the console reader and nothing else, beside anchor_reader's bare >> loop.
// Reads whole numbers with read_int() until ANSWERS are read, and writes nothing,
// so that what it costs is the cost of the reading rules alone.
// Usage: reader_alone ANSWERS
#include <cstdlib>
#include <iostream>

#include "console.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: reader_alone ANSWERS\n";
        return 2;
    }
    const long long answers = std::atoll(argv[1]);
    long long total = 0;
    for (long long answer = 0; answer < answers; ++answer) {
        total += read_int();
    }
    return total == 0 ? 1 : 0;  // the sum is used, so no read can be left out
}
