// console: the reading rules that every console program of the collection follows.
// One call reads one answer; bad answers are skipped with a hint, ended input ends the program.
#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

// Reads answers from a stream by the collection's rules:
//   - leading whitespace, empty lines included, is skipped;
//   - an answer is taken as far as its characters can continue it, and what
//     follows stays for the next read ("3abc" gives 3, "abc" waits);
//   - a bad answer (letters where a number belongs, a number out of range, a lone
//     sign or point) is one whitespace-delimited item: it is thrown away, a
//     one-line hint goes to the hint stream, and the read waits for the next item;
//   - when the input ends before an answer, the program ends with status 1.
// The input is taken a line at a time, and every answer is read from that line
// with >>, so a bad answer can be thrown away without touching the rest.
class ConsoleReader {
public:
    ConsoleReader(std::istream& input, std::ostream& hints);

    // A whole number of the given width, e.g. read_integer<std::uint16_t>().
    template <std::integral Integer>
    Integer read_integer()
    {
        static_assert(sizeof(Integer) < sizeof(long long), "wider than the reader handles");
        const long long value = read_whole_number(std::numeric_limits<Integer>::min(),
                                                  std::numeric_limits<Integer>::max());
        return static_cast<Integer>(value);
    }

    int read_int() { return read_integer<int>(); }
    // A whole number from lowest to highest; others are bad answers like any out of range.
    int read_int_between(int lowest, int highest)
    {
        return static_cast<int>(read_whole_number(lowest, highest));
    }
    double read_double();
    float read_float();
    std::string read_word();
    bool read_truth();

    // For a last answer that the program only waits for: at the end of the
    // input these give nothing instead of ending the program.
    std::optional<std::string> read_word_or_end();
    std::optional<int> read_int_or_end();

private:
    bool answer_on_line();
    bool answer_waiting();
    std::optional<long long> try_read_whole_number(long long lowest, long long highest);
    long long read_whole_number(long long lowest, long long highest);
    template <std::floating_point Floating>
    Floating read_floating();
    template <std::floating_point Floating>
    void extract_floating(Floating& value);
    void throw_away_item(const std::string& hint);
    [[noreturn]] void end_of_input();

    std::istream& input_;
    std::ostream& hints_;
    std::istringstream line_;  // the line of the input the answers are read from
};

// The reader of standard input that the programs use, with hints on standard error.
ConsoleReader& console();

// Short forms for the programs: int answer = read_int();
inline int read_int() { return console().read_int(); }
inline int read_int_between(int lowest, int highest)
{
    return console().read_int_between(lowest, highest);
}
inline double read_double() { return console().read_double(); }
inline float read_float() { return console().read_float(); }
inline std::string read_word() { return console().read_word(); }
inline bool read_truth() { return console().read_truth(); }
template <std::integral Integer>
Integer read_integer()
{
    return console().read_integer<Integer>();
}
