// file_size_test: the size it reports for rosters of every shape, and without one.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

// Lays out the given files, lets prepare change the folder where a case needs more than plain
// files, and returns what the run left behind. Each call builds its own Run, so no setting carries
// over from one case to the next. Tests that need a memory cap or an unprivileged run get their
// Run from shell_run instead.
harness::Outcome measure(const std::map<std::string, std::string>& files,
                         std::function<void(const fs::path&)> prepare = {})
{
    harness::Run run;
    run.files = files;
    run.prepare = prepare;
    return harness::run(run);
}

// The whole line with its line break, because the tests compare all of the output: a second line
// or a missing break fails them too.
std::string size_line(int size)
{
    return "The size of dragons.txt is " + std::to_string(size) + "\n";
}

TEST(FileSize, CountsEveryStoredByte)
{
    // The four names hold 13 + 13 + 13 + 11 = 50 characters. Four LF bring the file to 54 bytes,
    // four CR LF to 58, so a size that counted CR LF as one byte would show here.
    const struct {
        const char* shape;
        std::string roster;
        int size;
    } cases[] = {
        {"the roster with LF", "Copper Dragon\nBronze Dragon\nSilver Dragon\nGold Dragon\n", 54},
        {"the roster with CR LF",
         "Copper Dragon\r\nBronze Dragon\r\nSilver Dragon\r\nGold Dragon\r\n",
         58},
        {"an empty roster", "", 0},
        {"several megabytes on one line", std::string(5'000'000, 'z'), 5'000'000},
    };
    for (const auto& [shape, roster, size] : cases) {
        const harness::Outcome outcome = measure({{"dragons.txt", roster}});
        EXPECT_EQ(outcome.out, size_line(size)) << shape;
        EXPECT_EQ(outcome.end(), "exit 0") << shape;
    }
}

// When the stream is not open, both positions read as -1, and -1 - (-1) gives 0. A missing roster
// is thus reported just like an empty one, and still ends with status 0.
TEST(FileSize, WithoutARosterTheSizeIsZero)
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
        const harness::Outcome outcome = measure({}, prepare);
        EXPECT_EQ(outcome.out, size_line(0)) << situation;
        EXPECT_EQ(outcome.err, "") << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
    }
}

TEST(FileSize, MeasuresAsUsualWhereNothingCanBeWritten)
{
    const std::string roster = "Copper Dragon\nBronze Dragon\nSilver Dragon\nGold Dragon\n";
    const struct {
        const char* situation;
        // A whole Run rather than a prepare function, since the last case changes where the output
        // goes and not the folder.
        harness::Run run;
        std::string printed;
    } cases[] = {
        {"a read-only roster",
         shell_run::unprivileged(PROGRAM_PATH,
                                 [](const fs::path& folder) {
                                     fs::permissions(folder / "dragons.txt", fs::perms::owner_read);
                                 }),
         size_line(54)},
        {"a read-only folder",
         shell_run::unprivileged(PROGRAM_PATH,
                                 [](const fs::path& folder) {
                                     // Execute permission stays, because without it no file in the
                                     // folder could be opened by name.
                                     fs::permissions(folder,
                                                     fs::perms::owner_read | fs::perms::owner_exec);
                                 }),
         size_line(54)},
        {"output on a full device", shell_run::output_on_full_device(PROGRAM_PATH), ""},
    };
    for (const auto& [situation, prepared, printed] : cases) {
        // The table is const, so the roster is added to a copy of the prepared run.
        harness::Run run = prepared;
        run.files = {{"dragons.txt", roster}};
        const harness::Outcome outcome = harness::run(run);
        EXPECT_EQ(outcome.out, printed) << situation;
        EXPECT_EQ(outcome.err, "") << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
        EXPECT_EQ(outcome.files, (std::map<std::string, std::string>{{"dragons.txt", roster}}))
            << situation;
    }
}

TEST(FileSize, ALongRosterTakesNoMoreMemory)
{
    if (!shell_run::memory_cap_holds) {
        GTEST_SKIP() << "no memory cap holds under AddressSanitizer";
    }
    harness::Run run = shell_run::memory_capped(PROGRAM_PATH, shell_run::memory_cap_kibibytes);
    run.files = {{"dragons.txt", std::string(shell_run::long_line_length, 'z')}};
    const harness::Outcome outcome = harness::run(run);
    // The program narrows stream positions to 32 bits, so long_line_length must not exceed
    // 2,147,483,647 for this to hold.
    EXPECT_EQ(outcome.out, size_line(static_cast<int>(shell_run::long_line_length)));
    EXPECT_EQ(outcome.end(), "exit 0");
}

}  // namespace
