// console: the reading rules that every console program of the collection follows.
// One call reads one answer; bad answers are skipped with a hint, ended input ends the program.
#include "console.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <utility>

ConsoleReader::ConsoleReader(std::istream& input, std::ostream& hints)
    : input_(input), hints_(hints)
{
}

namespace {

// The programs write with std::cout and read with std::cin alone, never with C's
// printf or scanf, so C++'s streams need not keep in step with C's. Unhooked from
// them, std::cout gathers what it writes in a buffer of its own instead of handing
// every piece to C, and sends it out at every std::endl, before every read and
// every hint (std::cin and std::cerr are tied to it), and at the end. Done before
// main starts, before anything is written.
[[maybe_unused]] const bool kept_in_step_with_c = std::ios::sync_with_stdio(false);

// Made before main starts, so that no read pays for a first-use check. It only
// keeps references to std::cin and std::cerr, which <iostream> sets up first.
ConsoleReader standard_input(std::cin, std::cerr);

}  // namespace

ConsoleReader& console() { return standard_input; }

// ---- the steps of every read --------------------------------------------

// True when another answer waits on the current line, after the one just read.
bool ConsoleReader::answer_on_line()
{
    if (line_.eof()) {
        return false;  // the last read took the line up to its end
    }
    line_ >> std::ws;
    return !line_.eof();
}

// Takes the next line of the input whenever the current one is used up; lines
// of nothing but whitespace are skipped. False when the input has ended.
bool ConsoleReader::answer_waiting()
{
    if (answer_on_line()) {
        // The answer was typed earlier on the same line; what the program wrote
        // goes out all the same, as it does before getline below waits.
        if (std::ostream* prompt = input_.tie()) {
            prompt->flush();
        }
        return true;
    }
    // Like every read of std::cin, getline first flushes std::cout (cin is tied
    // to it), so the prompt is on the screen before the player types.
    std::string text;
    while (std::getline(input_, text)) {
        if (text.find_first_not_of(" \t\n\v\f\r") != std::string::npos) {
            line_.str(std::move(text));
            line_.clear();
            return true;  // >> skips the whitespace before the answer
        }
    }
    return false;
}

// After a bad answer: the stream is made usable again, what is left of the
// answer's item is thrown away (up to the next whitespace, so the next item
// stays), and the player is told what is wanted.
void ConsoleReader::throw_away_item(const std::string& hint)
{
    line_.clear();
    while (line_.peek() != std::istringstream::traits_type::eof() &&
           std::isspace(line_.peek()) == 0) {
        line_.get();
    }
    line_.clear();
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

std::string whole_number_hint(long long lowest, long long highest, bool out_of_range)
{
    const bool any_int =
        lowest == std::numeric_limits<int>::min() && highest == std::numeric_limits<int>::max();
    if (any_int && !out_of_range) {
        return "Please type a whole number.";
    }
    return "Please type a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ".";
}

}  // namespace

// Every width is read into a long long and its range checked here, because >>
// into the narrower type itself does not keep to the rules: >> into an unsigned
// type takes "-1" and wraps it round to the largest value, and a failed >> gives
// only the type's limit, with no sign of what was typed.
std::optional<long long> ConsoleReader::try_read_whole_number(long long lowest, long long highest)
{
    while (answer_waiting()) {
        long long value = 0;
        line_ >> value;
        if (line_ && lowest <= value && value <= highest) {
            return value;
        }
        // A failed >> stores 0 when no number was typed at all, and the largest or
        // the smallest long long when the number was too large for it.
        const bool out_of_range = !line_.fail() || value != 0;
        throw_away_item(whole_number_hint(lowest, highest, out_of_range));
    }
    return std::nullopt;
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
        if (!answer_waiting()) {
            end_of_input();
        }
        int value = 0;
        line_ >> value;
        if (line_ && (value == 0 || value == 1)) {
            return value == 1;
        }
        throw_away_item("Please type 1 for yes or 0 for no.");
    }
}

// ---- floating values ----------------------------------------------------

// One formatted extraction, with one repair. >> takes the e of "2e" (or the "e+"
// of "2e+x") as the start of an exponent and then fails because no digit
// follows; by the rules the answer is 2 and the "e" waits. So when >> fails
// after taking an e, the part before the e is read on its own, and the line's
// position is put back to the e.
template <std::floating_point Floating>
void ConsoleReader::extract_floating(Floating& value)
{
    const std::streamoff start = (line_ >> std::ws).tellg();
    line_ >> value;
    if (!line_.fail() || value != 0) {
        return;  // a number, or one too large for the type (see read_floating)
    }
    line_.clear();
    const std::streamoff end = line_.tellg();
    const std::string taken(
        line_.str().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    const std::size_t exponent = taken.find_first_of("eE");
    if (exponent == std::string::npos) {
        line_.setstate(std::ios::failbit);  // no number at all
        return;
    }
    std::istringstream before_exponent(taken.substr(0, exponent));
    before_exponent >> value;
    line_.seekg(start + static_cast<std::streamoff>(exponent));
    if (before_exponent.fail()) {
        line_.setstate(std::ios::failbit);
    }
}

template <std::floating_point Floating>
Floating ConsoleReader::read_floating()
{
    for (;;) {
        if (!answer_waiting()) {
            end_of_input();
        }
        Floating value = 0;
        extract_floating(value);
        if (line_) {
            return value;
        }
        // A failed >> stores 0 when no number was typed, and the largest value of
        // the type when the number is too large for it. A number too close to zero
        // is no failure: it becomes zero or the nearest tiny value.
        throw_away_item(value == 0 ? "Please type a number." : "Please type a smaller number.");
    }
}

// >> into a float turns the typed digits straight into the nearest float; going
// through a double first would round twice.
double ConsoleReader::read_double() { return read_floating<double>(); }
float ConsoleReader::read_float() { return read_floating<float>(); }

// ---- words --------------------------------------------------------------

std::optional<std::string> ConsoleReader::read_word_or_end()
{
    if (!answer_waiting()) {
        return std::nullopt;
    }
    std::string word;
    line_ >> word;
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
