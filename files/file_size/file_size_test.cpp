// file_size_test: the size it reports for rosters of every shape, and without one.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

harness::Outcome measure(const std::map<std::string, std::string>& files,
                         std::function<void(const fs::path&)> prepare = {})
{
    harness::Run run;
    run.program = PROGRAM_PATH;
    run.files = files;
    run.prepare = prepare;
    return harness::run(run);
}

std::string size_line(int size)
{
    return "The size of dragons.txt is " + std::to_string(size) + "\n";
}

TEST(FileSize, CountsEveryStoredByte)
{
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

}  // namespace
