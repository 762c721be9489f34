// roster_copy_test: the copy it leaves, and how it ends when a file fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "seek_log.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

const std::string crlf_roster =
    "Copper Dragon\r\nBronze Dragon\r\nSilver Dragon\r\nGold Dragon\r\n";

// The counter is an int because an unsigned char would wrap from 255 to 0 and never end the loop.
// The result includes the null byte, so it must be handled as a std::string with its length, not
// as a C string.
std::string every_byte_value()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

harness::Outcome copy_roster(const Files& files, std::function<void(const fs::path&)> prepare = {})
{
    harness::Run run;
    run.unprivileged = true;  // so that read-only files and folders hold for root too
    run.files = files;
    run.prepare = prepare;
    // The program seeks before every byte: half a megabyte takes about 2 s on a
    // quiet machine, and several times that on a busy one.
    run.time_limit = std::chrono::seconds(25);
    return harness::run(run);
}

// Called with a name the program expects to be a file, so that reading or writing under that name
// fails.
void make_folder(const fs::path& path) { fs::create_directory(path); }
// Opening /dev/full works but writing to it reports a full disk, so the failure comes during the
// copy and not at the opening.
void link_to_full_device(const fs::path& path) { fs::create_symlink("/dev/full", path); }

TEST(RosterCopy, TheCopyEqualsTheRosterByteForByte)
{
    const struct {
        const char* shape;
        std::string roster;
    } cases[] = {
        {"the roster with LF", "Copper Dragon\nBronze Dragon\nSilver Dragon\nGold Dragon\n"},
        {"the roster with CR LF", crlf_roster},
        {"every byte value", every_byte_value() + crlf_roster},
        {"an empty roster", ""},
        {"half a megabyte on one line", std::string(500'000, 'z')},
    };
    // Comparing the whole map checks three things at once: the copy is right, the roster is
    // unchanged, and no other file was left.
    for (const auto& [shape, roster] : cases) {
        const harness::Outcome outcome = copy_roster({{"dragons.txt", roster}});
        EXPECT_EQ(outcome.files, (Files{{"dragons.txt", roster}, {"dragons2.txt", roster}}))
            << shape;
        EXPECT_EQ(outcome.out, "") << shape;
        EXPECT_EQ(outcome.end(), "exit 0") << shape;
    }
    // Guards the test data: 50 characters in the names and four breaks of two bytes. If the
    // constant lost its carriage returns, the CR LF case would still pass while testing nothing
    // new.
    EXPECT_EQ(crlf_roster.size(), 58u);
}

TEST(RosterCopy, AnOlderCopyIsReplacedEvenByNothing)
{
    // Longer than the 58-byte roster on purpose: if opening did not empty the old copy, 942 of its
    // bytes would remain after the new ones.
    const std::string older_copy(1000, 'x');
    const struct {
        const char* situation;
        Files files;
        Files left;
    } cases[] = {
        {"a shorter roster",
         {{"dragons.txt", crlf_roster}, {"dragons2.txt", older_copy}},
         {{"dragons.txt", crlf_roster}, {"dragons2.txt", crlf_roster}}},
        {"no roster", {{"dragons2.txt", older_copy}}, {{"dragons2.txt", ""}}},
    };
    // With no roster the loop never runs, but the copy has already been opened and emptied by
    // then. That is why the older copy ends up empty and not untouched.
    for (const auto& [situation, files, left] : cases) {
        const harness::Outcome outcome = copy_roster(files);
        EXPECT_EQ(outcome.files, left) << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
    }
}

TEST(RosterCopy, AFailingFileEndsTheCopyQuietly)
{
    const Files big_roster{{"dragons.txt", std::string(3'000'000, 'z')}};
    const Files roster{{"dragons.txt", crlf_roster}};
    const struct {
        const char* situation;
        Files files;
        std::function<void(const fs::path&)> prepare;
        Files left;
    } cases[] = {
        {"a folder named dragons.txt",
         {},
         [](const fs::path& folder) { make_folder(folder / "dragons.txt"); },
         {{"dragons2.txt", ""}}},
        {"a folder named dragons2.txt",
         roster,
         [](const fs::path& folder) { make_folder(folder / "dragons2.txt"); },
         roster},
        {"every write fails",
         big_roster,
         [](const fs::path& folder) { link_to_full_device(folder / "dragons2.txt"); },
         big_roster},
    };
    // The loop checks both streams, so a failure on either side ends it. A folder in place of the
    // roster yields no first byte and leaves an empty copy; a folder in place of the copy means
    // nothing is written at all.
    for (const auto& [situation, files, prepare, left] : cases) {
        const harness::Outcome outcome = copy_roster(files, prepare);
        EXPECT_EQ(outcome.files, left) << situation;
        EXPECT_EQ(outcome.out, "") << situation;
        EXPECT_EQ(outcome.err, "") << situation;
        // The program returns 0 whatever the streams report, so status and output do not tell a
        // failed copy from a good one; only the files do.
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
    }
}

TEST(RosterCopy, ReadOnlyFilesAndFoldersLoseNothing)
{
    const Files roster{{"dragons.txt", crlf_roster}};
    // The two cases differ in what is left: a read-only folder refuses the new file, so there is
    // no copy, while a read-only roster is opened just for reading and is copied in full.
    const struct {
        const char* situation;
        std::function<void(const fs::path&)> prepare;
        Files left;
    } cases[] = {
        {"a read-only folder",
         [](const fs::path& folder) {
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         roster},
        {"a read-only roster",
         [](const fs::path& folder) {
             fs::permissions(folder / "dragons.txt", fs::perms::owner_read);
         },
         {{"dragons.txt", crlf_roster}, {"dragons2.txt", crlf_roster}}},
    };
    for (const auto& [situation, prepare, left] : cases) {
        const harness::Outcome outcome = copy_roster(roster, prepare);
        EXPECT_EQ(outcome.files, left) << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
    }
}

TEST(RosterCopy, ALongLineTakesNoMoreMemory)
{
    if (!shell_run::memory_cap_holds) {
        GTEST_SKIP() << "no memory cap holds under AddressSanitizer";
    }
    // Seeking at every byte takes some microseconds a byte, so the roster is
    // shorter than the other file programs get: long enough that holding it in
    // memory would break the cap, which leaves under 2 MiB above what the program needs.
    const std::string roster(2'000'000, 'z');
    // The cap is given in kibibytes, so this is 7 MiB. The length of the roster and this figure
    // belong together: a shorter roster or a higher cap could let a program that holds the whole
    // file pass.
    harness::Run run = shell_run::memory_capped(PROGRAM_PATH, 7 * 1024);
    run.files = {{"dragons.txt", roster}};
    const harness::Outcome outcome = harness::run(run);
    EXPECT_EQ(outcome.files, (Files{{"dragons.txt", roster}, {"dragons2.txt", roster}}));
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(RosterCopy, SetsBothPositionsBeforeEveryByte)
{
    using seek_log::every_position_up_to;
    const struct {
        const char* shape;
        std::string roster;
    } cases[] = {
        {"one line with CR LF", "Gold Dragon\r\n"},
        {"an empty roster", ""},
    };
    for (const auto& [shape, roster] : cases) {
        harness::Run run = seek_log::logging_seeks(PROGRAM_PATH);
        run.files = {{"dragons.txt", roster}};
        harness::Outcome outcome = harness::run(run);
        const auto last = static_cast<long long>(roster.size());
        EXPECT_EQ(seek_log::opened_files(outcome.files[seek_log::log_name]),
                  (std::vector<seek_log::OpenedFile>{{"dragons.txt", every_position_up_to(last)},
                                                     {"dragons2.txt", every_position_up_to(last)}}))
            << shape;
        outcome.files.erase(seek_log::log_name);
        EXPECT_EQ(outcome.files, (Files{{"dragons.txt", roster}, {"dragons2.txt", roster}}))
            << shape;
        EXPECT_EQ(outcome.end(), "exit 0") << shape;
    }
}

}  // namespace
