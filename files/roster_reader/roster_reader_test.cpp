// roster_reader_test: what it prints for rosters of every shape, and how it ends without one.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the reader on the given files, after prepare has made changes that a map of file contents
// cannot express, such as a folder under the roster's name.
harness::Outcome read_roster(const std::map<std::string, std::string>& files,
                             std::function<void(const fs::path&)> prepare = {})
{
    harness::Run run;
    run.files = files;
    run.prepare = prepare;
    return harness::run(run);
}

// The reader notices the end of the file only when a read reaches it. After a final line break one
// more read finds nothing and prints an empty line, hence the extra break in the expected text. A
// last line without a break reaches the end in the same read, so no empty line follows.
TEST(RosterReader, PrintsEveryLineThenOneEmptyLine)
{
    const std::string names = "Copper Dragon\nBronze Dragon\nSilver Dragon\nGold Dragon\n";
    // These lengths sit on either side of the limit of 48 characters. 47 and a carriage return
    // just fit, and the return is then dropped. 48 and a carriage return are one too many, so the
    // line is cut and the return is skipped with the rest. Both print the bare name part.
    const std::string x47(47, 'x');
    const std::string x48(48, 'x');
    const struct {
        const char* shape;
        std::string roster;
        std::string printed;
    } cases[] = {
        {"the roster with LF", names, names + "\n"},
        {"the roster with CR LF",
         "Copper Dragon\r\nBronze Dragon\r\nSilver Dragon\r\nGold Dragon\r\n",
         names + "\n"},
        {"an empty roster", "", "\n"},
        {"no line break after the last line",
         "Copper Dragon\r\nGold Dragon",
         "Copper Dragon\nGold Dragon\n"},
        {"a carriage return inside a line", "Copper\rDragon\n", "Copper\rDragon\n\n"},
        {"a line of exactly 48 characters", x48 + "\nGold Dragon\n", x48 + "\nGold Dragon\n\n"},
        {"47 characters and CR LF", x47 + "\r\nGold Dragon\n", x47 + "\nGold Dragon\n\n"},
        {"a line one character too long", x48 + "y\nGold Dragon\n", x48 + "\nGold Dragon\n\n"},
        {"a long line before CR LF", x48 + "\r\nGold Dragon\r\n", x48 + "\nGold Dragon\n\n"},
        {"a long line at the very end",
         "Gold Dragon\n" + x48 + x48 + "yyy",
         "Gold Dragon\n" + x48 + "\n"},
    };
    // In the last case 99 characters without a break are cut to 48, and skipping the other 51
    // reaches the end of the file, so the loop stops without an empty line.
    for (const auto& [shape, roster, printed] : cases) {
        const harness::Outcome outcome = read_roster({{"dragons.txt", roster}});
        EXPECT_EQ(outcome.out, printed) << shape;
        EXPECT_EQ(outcome.end(), "exit 0") << shape;
        EXPECT_EQ(outcome.files.at("dragons.txt"), roster) << shape;
    }
}

// A line that is too long sets the stream's fail state. The reader must clear it and skip to the
// line break, or later reads would get nothing and the loop would never see the end. "Gold Dragon"
// in the output shows that reading resumed at the right place.
TEST(RosterReader, AMegabyteLineIsCutAndTheReadingEnds)
{
    const std::string one_line(4'000'000, 'z');
    const harness::Outcome outcome = read_roster({{"dragons.txt", one_line + "\nGold Dragon\n"}});
    EXPECT_EQ(outcome.out, std::string(48, 'z') + "\nGold Dragon\n\n");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(RosterReader, ALongLineTakesNoMoreMemory)
{
    if (!shell_run::memory_cap_holds) {
        GTEST_SKIP() << "no memory cap holds under AddressSanitizer";
    }
    const std::string roster = std::string(shell_run::long_line_length, 'z') + "\nGold Dragon\n";
    // The reader holds a line in a fixed array of 49 characters and skips the excess without
    // storing it, so the shared cap is enough whatever the length of the line.
    harness::Run run = shell_run::memory_capped(PROGRAM_PATH, shell_run::memory_cap_kibibytes);
    run.files = {{"dragons.txt", roster}};
    const harness::Outcome outcome = harness::run(run);
    EXPECT_EQ(outcome.out, std::string(48, 'z') + "\nGold Dragon\n\n");
    EXPECT_EQ(outcome.end(), "exit 0");
    EXPECT_EQ(outcome.files.at("dragons.txt"), roster);
}

TEST(RosterReader, ReadsAsUsualWhereNothingCanBeWritten)
{
    const std::string names = "Copper Dragon\nBronze Dragon\nSilver Dragon\nGold Dragon\n";
    const struct {
        const char* situation;
        // Holds a prepared Run because the cases differ in kind: two change permissions, one
        // redirects the output.
        harness::Run run;
        std::string printed;
    } cases[] = {
        {"a read-only roster",
         shell_run::unprivileged(PROGRAM_PATH,
                                 [](const fs::path& folder) {
                                     fs::permissions(folder / "dragons.txt", fs::perms::owner_read);
                                 }),
         names + "\n"},
        {"a read-only folder",
         shell_run::unprivileged(PROGRAM_PATH,
                                 [](const fs::path& folder) {
                                     // Reading and entering the folder stay allowed; only creating
                                     // or removing files in it is refused.
                                     fs::permissions(folder,
                                                     fs::perms::owner_read | fs::perms::owner_exec);
                                 }),
         names + "\n"},
        {"output on a full device", shell_run::output_on_full_device(PROGRAM_PATH), ""},
    };
    for (const auto& [situation, prepared, printed] : cases) {
        harness::Run run = prepared;
        run.files = {{"dragons.txt", names}};
        const harness::Outcome outcome = harness::run(run);
        // On the full device the text is lost, so nothing is expected here. The reader does not
        // check its output stream and still ends with status 0.
        EXPECT_EQ(outcome.out, printed) << situation;
        EXPECT_EQ(outcome.err, "") << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
        EXPECT_EQ(outcome.files, (std::map<std::string, std::string>{{"dragons.txt", names}}))
            << situation;
    }
}

// The two cases take different paths to the same message. A missing file fails at the opening
// check, while a folder may open and then fail at the first read. Neither prints a roster line,
// and the message has no line break after it.
TEST(RosterReader, WithoutARosterItSaysSoAndEndsWithStatusOne)
{
    const struct {
        const char* situation;
        std::function<void(const fs::path&)> prepare;
    } cases[] = {
        {"no dragons.txt", {}},
        {"a folder named dragons.txt",
         [](const fs::path& folder) { fs::create_directory(folder / "dragons.txt"); }},
    };
    for (const auto& [situation, prepare] : cases) {
        const harness::Outcome outcome = read_roster({}, prepare);
        EXPECT_EQ(outcome.out, "Error opening file") << situation;
        EXPECT_EQ(outcome.end(), "exit 1") << situation;
    }
}

}  // namespace
