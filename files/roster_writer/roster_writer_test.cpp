// roster_writer_test: the roster it leaves, and how it ends when the file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// Each name, the last one included, ends in one newline.
const std::string roster = "Copper Dragon\nBronze Dragon\nSilver Dragon\nGold Dragon\n";

// Runs the program once, starting from the given files and whatever prepare changes in the folder.
// The files have to be in place before prepare is called, because the read-only roster case
// changes the permissions of a dragons.txt that must already exist.
harness::Outcome write_roster(const std::map<std::string, std::string>& files = {},
                              std::function<void(const fs::path&)> prepare = {})
{
    harness::Run run;
    run.unprivileged = true;  // so that read-only files and folders hold for root too
    run.files = files;
    run.prepare = prepare;
    return harness::run(run);
}

TEST(RosterWriter, WritesTheFourNamesAndNothingElse)
{
    const harness::Outcome outcome = write_roster();
    // Comparing the whole map also fails the test if any extra file is left behind.
    EXPECT_EQ(outcome.files, (std::map<std::string, std::string>{{"dragons.txt", roster}}));
    // 14 + 14 + 14 + 12 characters, newlines included. This pins the constant itself, which the
    // other checks take as given.
    EXPECT_EQ(roster.size(), 54u);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(RosterWriter, ReplacesAnOlderRoster)
{
    // A roster left by an earlier run, or anything longer, is emptied first.
    for (const std::string& older :
         {roster, roster + roster, std::string(1000, 'x'), std::string(5'000'000, 'x')}) {
        // An older roster of the same 54 characters would match even if it were only overwritten;
        // the longer ones would keep their tail after character 54.
        const harness::Outcome outcome = write_roster({{"dragons.txt", older}});
        // A failure prints the length, not up to five million characters.
        EXPECT_EQ(outcome.files.at("dragons.txt"), roster) << older.size();
        EXPECT_EQ(outcome.end(), "exit 0");
    }
}

TEST(RosterWriter, EndsQuietlyWhenTheRosterCannotBeWritten)
{
    // With a folder in the way the open fails and the writes are skipped. /dev/full does open, but
    // its flushes fail, and the stream records that without throwing, so main still returns 0.
    const struct {
        const char* situation;
        std::function<void(const fs::path&)> prepare;
    } cases[] = {
        {"a folder named dragons.txt",
         [](const fs::path& folder) { fs::create_directory(folder / "dragons.txt"); }},
        {"every write fails",
         [](const fs::path& folder) { fs::create_symlink("/dev/full", folder / "dragons.txt"); }},
    };
    for (const auto& [situation, prepare] : cases) {
        const harness::Outcome outcome = write_roster({}, prepare);
        EXPECT_TRUE(outcome.files.empty()) << situation;
        EXPECT_EQ(outcome.out, "") << situation;
        EXPECT_EQ(outcome.err, "") << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
    }
}

TEST(RosterWriter, ReadOnlyFilesAndFoldersLoseNothing)
{
    const std::string older_roster = "Ruby Dragon\n";
    const struct {
        const char* situation;
        std::map<std::string, std::string> files;
        std::function<void(const fs::path&)> prepare;
    } cases[] = {
        {"a read-only folder",
         {},
         [](const fs::path& folder) {
             // The folder can still be listed and entered, but no file can be created in it.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         }},
        {"a read-only roster",
         {{"dragons.txt", older_roster}},
         [](const fs::path& folder) {
             fs::permissions(folder / "dragons.txt", fs::perms::owner_read);
         }},
    };
    for (const auto& [situation, files, prepare] : cases) {
        const harness::Outcome outcome = write_roster(files, prepare);
        // The starting files are also the expected result: none in the first case, the Ruby Dragon
        // roster in the second, as an open that is refused does not empty the file.
        EXPECT_EQ(outcome.files, files) << situation;
        EXPECT_EQ(outcome.out, "") << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
    }
}

}  // namespace
