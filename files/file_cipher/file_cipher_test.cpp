// file_cipher_test: the scrambled and unscrambled files it leaves, and how it ends when one fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "seek_log.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

const std::string greeting = "Welcome to the K.O.R encryption program.";
const std::string roster = "Copper Dragon\nBronze Dragon\nSilver Dragon\nGold Dragon\n";
const std::string crlf_roster =
    "Copper Dragon\r\nBronze Dragon\r\nSilver Dragon\r\nGold Dragon\r\n";

// The roster with CR LF, every byte value from 0 to 255, and a line without a break.
std::string mixed_bytes()
{
    std::string bytes = crlf_roster;
    for (int value = 0; value < 256; ++value) {
        bytes += static_cast<char>(value);
    }
    return bytes + "Gold Dragon";
}

std::string halves_swapped(const std::string& text)
{
    std::string swapped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        swapped += static_cast<char>((byte % 16) * 16 + byte / 16);
    }
    return swapped;
}

harness::Outcome encipher(const Files& files, std::function<void(const fs::path&)> prepare = {})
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

TEST(FileCipher, SwapsTheHalvesOfEveryByte)
{
    const struct {
        std::string plain;
        std::string scrambled;
    } cases[] = {
        {"abc", "\x16\x26\x36"},
        {"\n\r", "\xA0\xD0"},
        {std::string("3\0\x11\xFF", 4), std::string("3\0\x11\xFF", 4)},  // equal halves stay
        {"\x7F\x80\xC4", "\xF7\x08\x4C"},
    };
    for (const auto& [plain, scrambled] : cases) {
        const harness::Outcome outcome = encipher({{"dragons.txt", plain}});
        EXPECT_EQ(outcome.files.at("output1.txt"), scrambled) << plain;
        EXPECT_EQ(outcome.files.at("output2.txt"), plain) << plain;
    }
}

TEST(FileCipher, TheSecondPassGivesBackTheRosterByteForByte)
{
    const struct {
        const char* shape;
        std::string roster;
    } cases[] = {
        {"the roster with LF", roster},
        {"the roster with CR LF", crlf_roster},
        {"mixed bytes", mixed_bytes()},
        {"an empty roster", ""},
        {"half a megabyte on one line", std::string(500'000, 'z')},
    };
    for (const auto& [shape, plain] : cases) {
        const harness::Outcome outcome = encipher({{"dragons.txt", plain}});
        EXPECT_EQ(outcome.files,
                  (Files{{"dragons.txt", plain},
                         {"output1.txt", halves_swapped(plain)},
                         {"output2.txt", plain}}))
            << shape;
        EXPECT_EQ(outcome.out, greeting) << shape;
        EXPECT_EQ(outcome.err, "") << shape;
        EXPECT_EQ(outcome.end(), "exit 0") << shape;
    }
}

TEST(FileCipher, TheScrambledRosterHoldsNoLineBreaks)
{
    const harness::Outcome outcome = encipher({{"dragons.txt", crlf_roster}});
    const std::string& scrambled = outcome.files.at("output1.txt");
    EXPECT_EQ(scrambled.size(), 58u);
    EXPECT_EQ(scrambled.find_first_of("\r\n"), std::string::npos);
}

TEST(FileCipher, AFileThatFailsLeavesTheRosterAndEnds)
{
    // Larger than a stream's buffer, so that the writes fail while the pass goes on,
    // not only when the file is closed; the pass still reads all of it.
    const std::string big_roster(100'000, 'z');
    const auto folder_named = [](const char* name) {
        return [name](const fs::path& folder) { fs::create_directory(folder / name); };
    };
    const auto full_device_named = [](const char* name) {
        return [name](const fs::path& folder) { fs::create_symlink("/dev/full", folder / name); };
    };
    const struct {
        const char* situation;
        Files files;
        std::function<void(const fs::path&)> prepare;
        Files left;
    } cases[] = {
        {"no dragons.txt", {}, {}, {{"output1.txt", ""}, {"output2.txt", ""}}},
        {"a folder named dragons.txt",
         {},
         folder_named("dragons.txt"),
         {{"output1.txt", ""}, {"output2.txt", ""}}},
        {"a folder named output1.txt",
         {{"dragons.txt", roster}},
         folder_named("output1.txt"),
         {{"dragons.txt", roster}, {"output2.txt", ""}}},
        // The second pass reads the device back, which never ends: the pass stops
        // at the size the source had when it began.
        {"writes to output1.txt fail",
         {{"dragons.txt", big_roster}},
         full_device_named("output1.txt"),
         {{"dragons.txt", big_roster}, {"output2.txt", ""}}},
        {"writes to output2.txt fail",
         {{"dragons.txt", roster}},
         full_device_named("output2.txt"),
         {{"dragons.txt", roster}, {"output1.txt", halves_swapped(roster)}}},
    };
    for (const auto& [situation, files, prepare, left] : cases) {
        const harness::Outcome outcome = encipher(files, prepare);
        EXPECT_EQ(outcome.files, left) << situation;
        EXPECT_EQ(outcome.out, greeting) << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
    }
}

TEST(FileCipher, ReadOnlyFilesAndFoldersLoseNothing)
{
    const struct {
        const char* situation;
        std::function<void(const fs::path&)> prepare;
        Files left;
    } cases[] = {
        // Not opened for update: the passes read nothing.
        {"a read-only roster",
         [](const fs::path& folder) {
             fs::permissions(folder / "dragons.txt", fs::perms::owner_read);
         },
         {{"dragons.txt", roster}, {"output1.txt", ""}, {"output2.txt", ""}}},
        {"a read-only folder",
         [](const fs::path& folder) {
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         {{"dragons.txt", roster}}},
    };
    for (const auto& [situation, prepare, left] : cases) {
        const harness::Outcome outcome = encipher({{"dragons.txt", roster}}, prepare);
        EXPECT_EQ(outcome.files, left) << situation;
        EXPECT_EQ(outcome.out, greeting) << situation;
        EXPECT_EQ(outcome.end(), "exit 0") << situation;
    }
}

TEST(FileCipher, ALongLineTakesNoMoreMemory)
{
    if (!shell_run::memory_cap_holds) {
        GTEST_SKIP() << "no memory cap holds under AddressSanitizer";
    }
    // Seeking at every byte takes some microseconds a byte, so the roster is
    // shorter than the other file programs get: long enough that holding it in
    // memory would break the cap, which leaves under 2 MiB above what the program needs.
    const std::string plain(2'000'000, 'z');
    harness::Run run = shell_run::memory_capped(PROGRAM_PATH, 7 * 1024);
    run.files = {{"dragons.txt", plain}};
    const harness::Outcome outcome = harness::run(run);
    EXPECT_EQ(outcome.files,
              (Files{{"dragons.txt", plain},
                     {"output1.txt", halves_swapped(plain)},
                     {"output2.txt", plain}}));
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(FileCipher, SetsBothPositionsBeforeEveryByte)
{
    using seek_log::every_position_up_to;
    harness::Run run = seek_log::logging_seeks(PROGRAM_PATH);
    run.files = {{"dragons.txt", "abc\r\n"}};
    harness::Outcome outcome = harness::run(run);
    // Each source is first set back to 0 after its size is measured.
    std::vector<long long> source_positions = every_position_up_to(5);
    source_positions.insert(source_positions.begin(), 0);
    EXPECT_EQ(seek_log::opened_files(outcome.files[seek_log::log_name]),
              (std::vector<seek_log::OpenedFile>{{"dragons.txt", source_positions},
                                                 {"output1.txt", every_position_up_to(5)},
                                                 {"output1.txt", source_positions},
                                                 {"output2.txt", every_position_up_to(5)}}));
    outcome.files.erase(seek_log::log_name);
    EXPECT_EQ(outcome.files,
              (Files{{"dragons.txt", "abc\r\n"},
                     {"output1.txt", halves_swapped("abc\r\n")},
                     {"output2.txt", "abc\r\n"}}));
    EXPECT_EQ(outcome.end(), "exit 0");
}

}  // namespace
