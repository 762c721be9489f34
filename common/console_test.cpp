// console_test: the reading rules and the choice menu, read from prepared text.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>
#include <sstream>

#include "capped_sum.h"
#include "choice_menu.h"
#include "console.h"

namespace {

// A reader over fixed input, with its hints collected.
struct Typed {
    explicit Typed(const std::string& text) : input(text), reader(input, hints) {}
    // The reader keeps references to both streams. Members are built in the order they are
    // declared, so input and hints must stay above reader.
    std::istringstream input;
    std::ostringstream hints;
    ConsoleReader reader;

    // Each hint is one line ended by one newline, so this count is the number of items thrown
    // away.
    int hint_lines() const
    {
        const std::string all = hints.str();
        return static_cast<int>(std::count(all.begin(), all.end(), '\n'));
    }
};

struct IntCase {
    const char* input;
    int value;
    const char* rest;  // the next word, what the read left waiting
};

TEST(ReadInt, TakesTheNumberAndLeavesWhatFollows)
{
    // Every input carries something after the number, so each case also fixes where the read
    // stops. The two limits of an int are still good answers.
    const IntCase cases[] = {
        {"2 end", 2, "end"},
        {"+2 end", 2, "end"},
        {"02 end", 2, "end"},
        {"-7 end", -7, "end"},
        {"\n\n\n   \t 5\nend", 5, "end"},
        {"3abc", 3, "abc"},
        {"1.5", 1, ".5"},
        {"2 4", 2, "4"},
        {"2147483647 end", INT_MAX, "end"},
        {"-2147483648 end", INT_MIN, "end"},
    };
    for (const IntCase& c : cases) {
        Typed typed(c.input);
        EXPECT_EQ(typed.reader.read_int(), c.value) << "input: " << c.input;
        // This works because the reader keeps its current line between calls. Had the first read
        // taken too much, there would be no word left and the read would end the whole test
        // program.
        EXPECT_EQ(typed.reader.read_word(), c.rest) << "input: " << c.input;
        EXPECT_EQ(typed.hints.str(), "") << "input: " << c.input;
    }
}

TEST(ReadInt, SkipsEachBadItemWithOneHint)
{
    // Eight items come before 42, and each costs one hint. In "-x" the sign is already taken when
    // >> fails, so only the "x" is left to throw away, still as one item.
    Typed typed("abc 2147483648 -2147483649 - + -x .5 99999999999999999999999 42 next");
    EXPECT_EQ(typed.reader.read_int(), 42);
    EXPECT_EQ(typed.hint_lines(), 8);
    EXPECT_EQ(typed.hints.str().substr(0, 28), "Please type a whole number.\n");
    EXPECT_EQ(typed.reader.read_word(), "next");
}

TEST(ReadInteger, ANumberOutsideItsWidthIsToldItsRange)
{
    // An int read names its range only when a number was typed that does not fit; letters get the
    // general hint. A narrower width names its range for both.
    const std::string any_int = "Please type a whole number.\n";
    const std::string int_range = "Please type a whole number from -2147483648 to 2147483647.\n";
    const std::string short_range = "Please type a whole number from 0 to 65535.\n";
    // The numbers of 23 digits overflow even a long long. The failed >> then stores that type's
    // limit and not 0, which is how the reader tells them from "abc".
    const struct {
        const char* input;
        bool sixteen_bits;  // read as std::uint16_t, else as int
        std::string hint;
    } cases[] = {
        {"2147483648 1", false, int_range},
        {"-2147483649 1", false, int_range},
        {"99999999999999999999999 1", false, int_range},
        {"-99999999999999999999999x 1", false, int_range},
        {"abc 1", false, any_int},
        {"65536 1", true, short_range},
        {"-1 1", true, short_range},
        {"99999999999999999999999 1", true, short_range},
        {"abc 1", true, short_range},
    };
    for (const auto& c : cases) {
        Typed typed(c.input);
        const int value =
            c.sixteen_bits ? typed.reader.read_integer<std::uint16_t>() : typed.reader.read_int();
        // Each input ends in a good 1, so reading it shows that the bad item alone was dropped,
        // including the "x" stuck to the long negative number.
        EXPECT_EQ(value, 1) << "input: " << c.input;
        EXPECT_EQ(typed.hints.str(), c.hint) << "input: " << c.input;
    }
}

TEST(ReadInt, BadItemIsOnlyTheRestOfItsWord)
{
    // "3abc" gives 3; the next read throws "abc" away and takes 4.
    Typed typed("3abc 4");
    EXPECT_EQ(typed.reader.read_int(), 3);
    EXPECT_EQ(typed.reader.read_int(), 4);
    EXPECT_EQ(typed.hint_lines(), 1);
}

TEST(ReadInteger, UnsignedSixteenBitsKeepsToItsRange)
{
    // 65535 is the largest value that fits. The next read refuses 65536 and -1 before it takes -0,
    // and the last refuses 70000 before 12, which makes three hints.
    Typed typed("65535 65536 -1 -0 70000 12");
    EXPECT_EQ(typed.reader.read_integer<std::uint16_t>(), 65535);
    EXPECT_EQ(typed.reader.read_integer<std::uint16_t>(), 0);  // "-0" is zero
    EXPECT_EQ(typed.reader.read_integer<std::uint16_t>(), 12);
    EXPECT_EQ(typed.hints.str(),
              "Please type a whole number from 0 to 65535.\n"
              "Please type a whole number from 0 to 65535.\n"
              "Please type a whole number from 0 to 65535.\n");
}

TEST(ReadInteger, AnIntBetweenTwoBoundsRefusesWhatLiesOutside)
{
    // Both bounds belong to the range: -10 and 11 lie just outside it, while 10 is taken. The
    // third hint is for the "x" left over from "7x".
    Typed typed("-10 11 7x 10");
    EXPECT_EQ(typed.reader.read_int_between(-9, 10), 7);
    EXPECT_EQ(typed.reader.read_int_between(-9, 10), 10);  // "x" is skipped first
    EXPECT_EQ(typed.hints.str(),
              "Please type a whole number from -9 to 10.\n"
              "Please type a whole number from -9 to 10.\n"
              "Please type a whole number from -9 to 10.\n");
}

struct FloatCase {
    const char* input;
    double value;
    const char* rest;
};

TEST(ReadDouble, TakesSignDigitsPointAndExponent)
{
    // In "2e" and "2e+x" the >> fails for want of an exponent digit. The reader then takes the 2
    // by itself and goes back to the e, so the next word is "e" or "e+x" with nothing lost.
    const FloatCase cases[] = {
        {"2.5 end", 2.5, "end"},
        {".5 end", 0.5, "end"},
        {"5. end", 5.0, "end"},
        {"-.25 end", -0.25, "end"},
        {"+3 end", 3.0, "end"},
        {"2.5e3 end", 2500.0, "end"},
        {"1E-2 end", 0.01, "end"},
        {"2e", 2.0, "e"},
        {"2e+x", 2.0, "e+x"},
        {"1.2.3", 1.2, ".3"},
        {"7abc", 7.0, "abc"},
        {"\n\n 1234567 end", 1234567.0, "end"},
    };
    for (const FloatCase& c : cases) {
        Typed typed(c.input);
        EXPECT_EQ(typed.reader.read_double(), c.value) << "input: " << c.input;
        EXPECT_EQ(typed.reader.read_word(), c.rest) << "input: " << c.input;
        EXPECT_EQ(typed.hints.str(), "") << "input: " << c.input;
    }
}

TEST(ReadDouble, SkipsLonePointsSignsLettersAndOverflow)
{
    // Six items come before 0.1. In "-.e5" the part before the e is "-.", which is no number
    // either, so the repair for a loose e must still end in a bad answer. 1e400 is a number, but
    // too large for a double.
    Typed typed(". - +. -.e5 x1 1e400 0.1");
    EXPECT_EQ(typed.reader.read_double(), 0.1);
    EXPECT_EQ(typed.hint_lines(), 6);
}

TEST(ReadFloat, StoresInSinglePrecisionAndRefusesWhatDoesNotFit)
{
    // Both numbers lie beyond the largest float, about 3.4028235e38. The failed >> stores that
    // limit with its sign, and since it is not 0 the hint asks for a smaller number.
    Typed typed("3.5e38 -3.5e38 0.1");
    EXPECT_EQ(typed.reader.read_float(), 0.1f);
    EXPECT_EQ(typed.hints.str(), "Please type a smaller number.\nPlease type a smaller number.\n");
}

TEST(ReadFloat, GivesTheFloatNearestToWhatWasTyped)
{
    // 16777217 lies midway between two floats and goes to the even one, 16777216. 1e-50 is too
    // small for a float and becomes 0 without a hint.
    const struct {
        const char* input;
        const char* shown;  // the value as the programs write it
        float value;
    } cases[] = {
        // Just above the middle between two floats: rounded through a double first,
        // it would land on the middle and then on the lower float, shown as 1.00009.
        {"1.00009495019912719726562500000000000000001", "1.0001", 1.00009501f},
        // The largest float is its own nearest float, though the text is above it.
        {"3.4028235e38", "3.40282e+38", std::numeric_limits<float>::max()},
        {"-3.4028235e38", "-3.40282e+38", std::numeric_limits<float>::lowest()},
        {"16777217", "1.67772e+07", 16777216.0f},
        {"1e-50", "0", 0.0f},
    };
    for (const auto& c : cases) {
        Typed typed(c.input);
        const float value = typed.reader.read_float();
        std::ostringstream shown;
        shown << value;
        EXPECT_EQ(shown.str(), c.shown) << "input: " << c.input;
        // The shown text has only six significant digits, so neighbouring floats can look alike;
        // comparing the value itself tells them apart.
        EXPECT_EQ(value, c.value) << "input: " << c.input;
        EXPECT_EQ(typed.hints.str(), "") << "input: " << c.input;
    }
}

TEST(ReadWord, TakesOneWordExactly)
{
    // Spaces, tabs and an empty line all separate words, and the case of the letters is kept.
    Typed typed("  No  \n\n no\tYES");
    EXPECT_EQ(typed.reader.read_word(), "No");
    EXPECT_EQ(typed.reader.read_word(), "no");
    EXPECT_EQ(typed.reader.read_word(), "YES");
}

TEST(ReadTruth, AcceptsOnlyZeroAndOne)
{
    Typed typed("2 -1 yes 1x 0 1");
    // As with numbers, "1x" gives 1 and leaves "x" waiting.
    EXPECT_TRUE(typed.reader.read_truth());
    // The refused items are 2, -1 and "yes": a number other than 0 or 1 is as bad an answer as a
    // word.
    EXPECT_EQ(typed.hint_lines(), 3);
    EXPECT_EQ(typed.hints.str().substr(0, 35), "Please type 1 for yes or 0 for no.\n");
    EXPECT_FALSE(typed.reader.read_truth());  // skips "x" with a hint, then reads 0
    EXPECT_EQ(typed.hint_lines(), 4);
    EXPECT_TRUE(typed.reader.read_truth());
}

// Ended input: one line on the hint stream, then the program ends with status 1.
template <typename Read>
void expect_end_of_input(const std::string& text, Read read)
{
    std::istringstream input(text);
    // The hints must go to std::cerr here, because EXPECT_EXIT matches its pattern against the
    // standard error of the child process in which the read runs and exits.
    ConsoleReader reader(input, std::cerr);
    EXPECT_EXIT(read(reader), testing::ExitedWithCode(1), "input ended") << text;
}

TEST(EndedInput, EndsTheProgramWithStatusOne)
{
    // Some inputs are blank and others hold one bad item. In the second kind the item is thrown
    // away with its hint first, and the program ends when the reader looks for another.
    expect_end_of_input("", [](ConsoleReader& r) { r.read_int(); });
    expect_end_of_input("abc  \n\n", [](ConsoleReader& r) { r.read_int(); });
    expect_end_of_input("7 ", [](ConsoleReader& r) { r.read_truth(); });
    expect_end_of_input("-", [](ConsoleReader& r) { r.read_integer<std::uint16_t>(); });
    expect_end_of_input(" . ", [](ConsoleReader& r) { r.read_double(); });
    expect_end_of_input(" \n ", [](ConsoleReader& r) { r.read_word(); });
}

TEST(EndedInput, ClosingReadsGiveNothing)
{
    // A closing read still skips bad items: "x" alone gives nothing, while "x 9" gives 9.
    EXPECT_EQ(Typed(" \n ").reader.read_word_or_end(), std::nullopt);
    EXPECT_EQ(Typed("x").reader.read_int_or_end(), std::nullopt);
    EXPECT_EQ(Typed(" done ").reader.read_word_or_end(), "done");
    EXPECT_EQ(Typed("x 9").reader.read_int_or_end(), 9);
}

TEST(CappedSum, StopsAtTheLimitsOfAnInt)
{
    // The doubled limits are written with 2LL so that the doubling is done in long long; as plain
    // int it would overflow before capped_sum is called.
    const struct {
        long long first;
        long long second;
        int sum;
    } cases[] = {
        {-5, 3, -2},
        {INT_MAX - 1, 1, INT_MAX},
        {INT_MAX, 1, INT_MAX},
        {INT_MAX, 2LL * INT_MAX, INT_MAX},
        {INT_MIN + 1, -1, INT_MIN},
        {INT_MIN, -9, INT_MIN},
        {INT_MIN, -2LL * INT_MAX, INT_MIN},
        {INT_MAX, INT_MIN, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(capped_sum(c.first, c.second), c.sum) << c.first << " + " << c.second;
    }
}

// The menu reads standard input and writes standard output: point both at strings.
class Menu : public testing::Test {
protected:
    // Giving std::cin a buffer also clears its state, so an end of input met earlier does not
    // block the new text.
    void type(const std::string& text) { std::cin.rdbuf(typed_.rdbuf()), typed_.str(text); }
    std::string shown() const { return written_.str(); }

private:
    void SetUp() override
    {
        // Only the output is redirected here; std::cin keeps its own buffer until a test calls
        // type().
        saved_in_ = std::cin.rdbuf();
        saved_out_ = std::cout.rdbuf(written_.rdbuf());
    }
    void TearDown() override
    {
        // Both streams outlive the fixture, so they must get their own buffers back before typed_
        // and written_ are destroyed.
        std::cin.rdbuf(saved_in_);
        std::cout.rdbuf(saved_out_);
    }
    std::istringstream typed_;
    std::ostringstream written_;
    std::streambuf* saved_in_ = nullptr;
    std::streambuf* saved_out_ = nullptr;
};

TEST_F(Menu, ShowsTheListAgainUntilTheChoiceIsInRange)
{
    const std::string options[] = {"North", "East", "South", "West"};
    // 0, 5 and -2 are good whole numbers to the reader; it is the menu that refuses them. The
    // options are therefore shown four times in all, under a single heading.
    type("0\n5\n-2\n3\n");
    EXPECT_EQ(choice_menu(options, 4), 3);
    const std::string list = "1)North\n2)East\n3)South\n4)West\n";
    EXPECT_EQ(shown(), "Your choices are:\n" + list + list + list + list);
}

TEST_F(Menu, LeavesTheNextAnswerWaiting)
{
    const std::string options[] = {"Yes", "No"};
    type("2 4\n");
    EXPECT_EQ(choice_menu(options, 2), 2);
    EXPECT_EQ(shown(), "Your choices are:\n1)Yes\n2)No\n");
    // choice_menu and read_int share the one standard reader, which still holds the rest of the
    // line. Reading the 4 also leaves nothing behind in that reader for a later test.
    EXPECT_EQ(read_int(), 4);
}

}  // namespace
