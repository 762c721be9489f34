// console: the reading rules that every console program of the collection follows.
// One call reads one answer; bad answers are skipped with a hint, ended input ends the program.
#include "console.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

constexpr int end_of_file = std::char_traits<char>::eof();

bool is_space(int c) { return c != end_of_file && std::isspace(c) != 0; }
bool is_digit(int c) { return c != end_of_file && std::isdigit(c) != 0; }
bool is_sign(int c) { return c == '+' || c == '-'; }

}  // namespace

ConsoleReader::ConsoleReader(std::istream& input, std::ostream& hints)
    : input_(input), hints_(hints)
{
}

ConsoleReader& console()
{
    static ConsoleReader standard_input(std::cin, std::cerr);
    return standard_input;
}

// ---- characters ---------------------------------------------------------

int ConsoleReader::peek() { return peek_after(0); }

// The character `ahead` places after the next one, without using any of them.
int ConsoleReader::peek_after(std::size_t ahead)
{
    while (waiting_.size() <= ahead) {
        const int c = input_.rdbuf()->sbumpc();
        if (c == end_of_file) {
            return end_of_file;
        }
        waiting_.push_back(static_cast<char>(c));
    }
    return static_cast<unsigned char>(waiting_[ahead]);
}

int ConsoleReader::take()
{
    const int c = peek();
    if (c != end_of_file) {
        waiting_.erase(0, 1);
    }
    return c;
}

// Flushes what the program wrote, then skips whitespace. False when the input has ended.
bool ConsoleReader::skip_whitespace()
{
    if (std::ostream* prompt = input_.tie()) {
        prompt->flush();
    }
    while (is_space(peek())) {
        take();
    }
    return peek() != end_of_file;
}

void ConsoleReader::reject_item(const char* hint)
{
    while (peek() != end_of_file && !is_space(peek())) {
        take();
    }
    hints_ << hint << '\n';
    hints_.flush();
}

void ConsoleReader::end_of_input()
{
    hints_ << "The input ended before an answer was given." << std::endl;
    std::exit(1);
}

// ---- whole numbers ------------------------------------------------------

namespace {

std::string whole_number_hint(long long lowest, long long highest)
{
    if (lowest == std::numeric_limits<int>::min() && highest == std::numeric_limits<int>::max()) {
        return "Please type a whole number.";
    }
    return "Please type a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ".";
}

}  // namespace

ConsoleReader::Item ConsoleReader::scan_whole_number(long long lowest, long long highest,
                                                     long long& value)
{
    if (!skip_whitespace()) {
        return Item::ended;
    }
    bool negative = false;
    if (is_sign(peek())) {
        negative = take() == '-';
    }
    if (!is_digit(peek())) {
        return Item::bad;
    }
    // Digits are taken as far as they go; past the width's range the value is bad.
    const long long limit = negative ? -lowest : highest;
    long long magnitude = 0;
    bool too_large = false;
    while (is_digit(peek())) {
        const int digit = take() - '0';
        if (!too_large) {
            magnitude = magnitude * 10 + digit;
            too_large = magnitude > limit;
        }
    }
    if (too_large) {
        return Item::bad;
    }
    value = negative ? -magnitude : magnitude;
    return Item::number;
}

std::optional<long long> ConsoleReader::try_read_whole_number(long long lowest, long long highest)
{
    for (;;) {
        long long value = 0;
        switch (scan_whole_number(lowest, highest, value)) {
        case Item::number:
            return value;
        case Item::ended:
            return std::nullopt;
        case Item::bad:
            reject_item(whole_number_hint(lowest, highest).c_str());
            break;
        }
    }
}

long long ConsoleReader::read_whole_number(long long lowest, long long highest)
{
    const std::optional<long long> value = try_read_whole_number(lowest, highest);
    if (!value) {
        end_of_input();
    }
    return *value;
}

std::optional<int> ConsoleReader::read_int_or_end()
{
    const std::optional<long long> value =
        try_read_whole_number(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

bool ConsoleReader::read_truth()
{
    for (;;) {
        long long value = 0;
        switch (scan_whole_number(
            std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value)) {
        case Item::ended:
            end_of_input();
        case Item::number:
            if (value == 0 || value == 1) {
                return value == 1;
            }
            [[fallthrough]];
        case Item::bad:
            reject_item("Please type 1 for yes or 0 for no.");
            break;
        }
    }
}

// ---- floating values ----------------------------------------------------

// Takes sign, digits, at most one point and an exponent into `number`.
ConsoleReader::Item ConsoleReader::scan_floating(std::string& number)
{
    if (!skip_whitespace()) {
        return Item::ended;
    }
    if (is_sign(peek())) {
        number.push_back(static_cast<char>(take()));
    }
    bool has_digits = false;
    while (is_digit(peek())) {
        number.push_back(static_cast<char>(take()));
        has_digits = true;
    }
    if (peek() == '.') {
        number.push_back(static_cast<char>(take()));
        while (is_digit(peek())) {
            number.push_back(static_cast<char>(take()));
            has_digits = true;
        }
    }
    if (!has_digits) {
        return Item::bad;
    }
    // An exponent counts only when digits follow the e (and its sign):
    // in "2e" or "2e+x" the number is 2 and the rest waits.
    if (peek() == 'e' || peek() == 'E') {
        const std::size_t first_digit = is_sign(peek_after(1)) ? 2 : 1;
        if (is_digit(peek_after(first_digit))) {
            for (std::size_t i = 0; i < first_digit; ++i) {
                number.push_back(static_cast<char>(take()));
            }
            while (is_digit(peek())) {
                number.push_back(static_cast<char>(take()));
            }
        }
    }
    return Item::number;
}

double ConsoleReader::read_floating(double largest)
{
    for (;;) {
        std::string number;
        switch (scan_floating(number)) {
        case Item::number: {
            // Too small a value becomes zero or a tiny value, as strtod gives it.
            const double value = std::strtod(number.c_str(), nullptr);
            if (std::abs(value) <= largest) {
                return value;
            }
            reject_item("Please type a smaller number.");
            break;
        }
        case Item::ended:
            end_of_input();
        case Item::bad:
            reject_item("Please type a number.");
            break;
        }
    }
}

double ConsoleReader::read_double() { return read_floating(std::numeric_limits<double>::max()); }

float ConsoleReader::read_float()
{
    return static_cast<float>(read_floating(std::numeric_limits<float>::max()));
}

// ---- words --------------------------------------------------------------

std::optional<std::string> ConsoleReader::read_word_or_end()
{
    if (!skip_whitespace()) {
        return std::nullopt;
    }
    std::string word;
    while (peek() != end_of_file && !is_space(peek())) {
        word.push_back(static_cast<char>(take()));
    }
    return word;
}

std::string ConsoleReader::read_word()
{
    std::optional<std::string> word = read_word_or_end();
    if (!word) {
        end_of_input();
    }
    return *word;
}
