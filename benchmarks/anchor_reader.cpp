// anchor_reader: the least a console program can do for a stream of answers.
// Reads whole numbers until the input ends and writes TOTAL_BYTES bytes in
// TOTAL_FLUSHES flushes, spread evenly over ANSWERS answers, as a yardstick
// for the programs' own speed.
// Usage: anchor_reader ANSWERS TOTAL_BYTES TOTAL_FLUSHES
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: anchor_reader ANSWERS TOTAL_BYTES TOTAL_FLUSHES\n";
        return 2;
    }
    const long long answers = std::atoll(argv[1]);
    const long long total_bytes = std::atoll(argv[2]);
    const long long total_flushes = std::atoll(argv[3]);
    const std::string text(4096, 'x');
    long long answer = 0;
    long long number = 0;
    while (answer < answers && std::cin >> number) {
        // This answer's share of the bytes and flushes.
        const long long bytes =
            (answer + 1) * total_bytes / answers - answer * total_bytes / answers;
        const long long flushes =
            (answer + 1) * total_flushes / answers - answer * total_flushes / answers;
        // Each flush ends an equal piece of this answer's bytes.
        const long long pieces = flushes > 0 ? flushes : 1;
        long long written = 0;
        for (long long piece = 1; piece <= pieces; ++piece) {
            const long long until = bytes * piece / pieces;
            for (; written < until; written += 4096) {
                std::cout.write(
                    text.data(),
                    static_cast<std::streamsize>(std::min<long long>(4096, until - written)));
            }
            written = until;
            if (flushes > 0) {
                std::cout.flush();
            }
        }
        ++answer;
    }
    return 0;
}
