// launcher_test: the launcher in a small collection of its own, laid out as an installed
// copy and as a build folder, with stand-in programs (shell scripts) that end in each way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

const std::string catalogue =
    "# group\tprogram\tthe idea it shows\tkind\tstep\n"
    "fundamentals\thello_world\tthe first program\tconsole\tthe first program\n"
    "fundamentals\tgreet_name\treading a word and writing it back\tconsole\tinput\n"
    "files\troster_writer\twriting a text file\tfiles\tfiles\n"
    "files\troster_reader\treading a text file line by line\tfiles\tfiles\n"
    "adventures\tminefield\texceptions thrown and caught by type\tconsole\tendings\n"
    "fundamentals\tcrash\ta pointer to nowhere\tconsole\tendings\n"
    "windows\tfirst_message_box\ta message box\twindow\tendings\n";

// Each stand-in program does what the real one does at its end, and no more.
const std::map<std::string, std::string> stand_ins = {
    {"hello_world", "printf 'Hello World!!!'"},
    {"greet_name",
     "printf 'What is your name?\\n'\n"
     "read name || { echo 'The input ended before an answer was given.' >&2; exit 1; }\n"
     "printf 'Hello %s' \"$name\""},
    {"roster_writer", "printf 'Copper Dragon\\n' > dragons.txt"},
    {"roster_reader",
     "[ -f dragons.txt ] || { echo 'Error opening file'; exit 1; }\ncat dragons.txt"},
    {"minefield", "echo 'You stepped on a mine!'\nkill -ABRT $$"},
    {"crash", "kill -SEGV $$"},
    {"first_message_box", "exit 2"},
};

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A collection in a temporary folder: the launcher, the stand-ins and their sources.
class Collection : public ::testing::Test {
protected:
    fs::path top =
        fs::temp_directory_path() /
        ("launcher-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path home = top / "home";
    fs::path launcher = top / "usr/bin/teaching-collection";

    void SetUp() override
    {
        fs::remove_all(top);
        fs::create_directories(home);
        install(top / "usr/bin",
                top / "usr/lib/teaching-collection",
                top / "usr/share/doc/teaching-collection");
    }
    void TearDown() override { fs::remove_all(top); }

    void install(const fs::path& bin, const fs::path& programs, const fs::path& sources)
    {
        fs::create_directories(bin);
        fs::copy_file(
            LAUNCHER_PATH, bin / "teaching-collection", fs::copy_options::overwrite_existing);
        write(programs / "catalogue.tsv", catalogue);
        for (const auto& [name, script] : stand_ins) {
            write(programs / name, "#!/bin/sh\n" + script + "\n");
            fs::permissions(programs / name, fs::perms::owner_all, fs::perm_options::add);
        }
        write(sources / "fundamentals/hello_world/main.cpp", numbered_lines(40));
        write(sources / "fundamentals/hello_world/hello_world_test.cpp", "left out\n");
    }

    static std::string numbered_lines(int count)
    {
        std::string text;
        for (int line = 1; line <= count; ++line) {
            text += "// line " + std::to_string(line) + "\n";
        }
        return text;
    }

    // The launcher at `path` with the test's home folder and `arguments`, through a small
    // script: the harness starts a program without arguments, in the tests' own environment.
    fs::path wrapped(const fs::path& path, const std::string& arguments = "")
    {
        const fs::path wrapper = top / ("run" + std::to_string(++wrappers_));
        write(wrapper,
              "#!/bin/sh\nHOME='" + home.string() + "' exec '" + path.string() + "' " + arguments +
                  "\n");
        fs::permissions(wrapper, fs::perms::owner_all, fs::perm_options::add);
        return wrapper;
    }

    // Plays a transcript (answers in «») against the launcher at `path`.
    harness::Outcome play(const std::string& transcript, const fs::path& path)
    {
        harness::Run run;
        run.program = wrapped(path).string();
        run.dialogue = harness::parse_transcript(transcript).dialogue;
        return harness::run(run);
    }
    harness::Outcome play(const std::string& transcript) { return play(transcript, launcher); }

    // The launcher with everything typed at once.
    harness::Outcome typed(const std::string& input)
    {
        harness::Run run;
        run.program = wrapped(launcher).string();
        run.input = input;
        return harness::run(run);
    }

    // The launcher given one program's name on its command line.
    harness::Outcome alone(const std::string& name)
    {
        harness::Run run;
        run.program = wrapped(launcher, "'" + name + "'").string();
        return harness::run(run);
    }

private:
    int wrappers_ = 0;
};

const std::string steps_screen =
    "\nThe teaching collection: 7 small C++ programs to read, run and change,\n"
    "in 4 steps from the first program on:\n\n"
    "   1  the first program           1 program\n"
    "   2  input                       1 program\n"
    "   3  files                       2 programs\n"
    "   4  endings                     3 programs\n"
    "\nThe programs keep their files in HOME/teaching-collection-files\n"
    "\nType a step's number, or a program's name to run it (q leaves): ";

const std::string files_step =
    "\nStep 3 of 4: files\n\n"
    "   1  roster_writer        files/roster_writer\n"
    "      writing a text file\n"
    "   2  roster_reader        files/roster_reader\n"
    "      reading a text file line by line\n"
    "\nType a number to run it, s and a number to read its source first,\n"
    "w and a number to watch it run, n for the next step, b for all the steps,\nq to leave: ";

std::string with_home(std::string text, const fs::path& home)
{
    const std::string mark = "HOME";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), home.string());
        at += home.string().size();
    }
    return text;
}

TEST_F(Collection, EveryEndIsToldInWordsWithItsStatus)
{
    const struct {
        const char* name;
        const char* out;
        const char* end;
    } cases[] = {
        {"hello_world", "\nHello World!!!\nhello_world ended normally (status 0).\n", "exit 0"},
        {"greet_name",
         "\nWhat is your name?\n\ngreet_name stopped because the input ended (status 1).\n",
         "exit 1"},
        {"roster_reader",
         "\nError opening file\n\n"
         "roster_reader found no dragons.txt to read; roster_writer writes it (status 1).\n",
         "exit 1"},
        {"minefield",
         "\nYou stepped on a mine!\n\n"
         "minefield ended by abort, as this program means to (SIGABRT).\n",
         "exit 134"},
        {"crash",
         "\n\ncrash crashed: it touched memory that is not its own (SIGSEGV).\n",
         "exit 139"},
        {"first_message_box",
         "\n\nfirst_message_box ended with the button Cancel chosen (status 2).\n",
         "exit 2"},
    };
    for (const auto& c : cases) {
        const harness::Outcome outcome = alone(c.name);
        EXPECT_EQ(outcome.out, c.out) << c.name;
        EXPECT_EQ(outcome.end(), c.end) << c.name;
    }
}

TEST_F(Collection, AnUnknownNameOnTheCommandLineIsRefused)
{
    const harness::Outcome outcome = alone("hello");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "There is no program called \"hello\". Run teaching-collection alone to see the "
              "list.\n");
    EXPECT_EQ(outcome.end(), "exit 2");
}

TEST_F(Collection, TheEndingStaysUntilEnterAndThenTheStepComesBack)
{
    const std::string transcript = steps_screen + "«3»\n" + files_step + "«1»\n\n" +
                                   "\nroster_writer ended normally (status 0).\n"
                                   "Press Enter to go back to the list.«»\n" +
                                   files_step + "«2»\n\nCopper Dragon\n\n" +
                                   "roster_reader ended normally (status 0).\n"
                                   "Press Enter to go back to the list.«»\n" +
                                   files_step + "«q»\n[exit 0]";
    const harness::Outcome outcome = play(with_home(transcript, home));
    EXPECT_EQ(outcome.dialogue_fault, "");
    EXPECT_EQ(outcome.end(), "exit 0");
    // Both ran in the one working folder in the home folder.
    EXPECT_EQ(harness::read_file(home / "teaching-collection-files/dragons.txt"),
              "Copper Dragon\n");
}

TEST_F(Collection, UnknownAnswersGetAOneLineHint)
{
    const std::string transcript =
        steps_screen + "«9»\n" +
        "\"9\" is not a step or a program: type 1 to 4, a program's name such as hello_world, "
        "or q.\n> «hello_world»\n\nHello World!!!\nhello_world ended normally (status 0).\n"
        "Press Enter to go back to the list.«»\n"
        "\nStep 1 of 4: the first program\n\n"
        "   1  hello_world          fundamentals/hello_world\n"
        "      the first program\n"
        "\nType a number to run it, s and a number to read its source first,\n"
        "w and a number to watch it run, n for the next step, b for all the steps,\nq to leave: «s "
        "2»\n"
        "\"s 2\" is not on this list: type 1 to 1, s and a number, a program's name, n, b or "
        "q.\n> «b»\n" +
        steps_screen +
        "«»\n\"\" is not a step or a program: type 1 to 4, a program's name such as hello_world, "
        "or q.\n> «q»\n[exit 0]";
    const harness::Outcome outcome = play(with_home(transcript, home));
    EXPECT_EQ(outcome.dialogue_fault, "");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST_F(Collection, TheSourceComesAScreenAtATimeThenOffersToRun)
{
    const std::string title = "hello_world, in " +
                              (top / "usr/share/doc/teaching-collection").string() +
                              "/fundamentals/hello_world:";
    // A screen of 24 rows keeps one for the question; the title may take two.
    const int shown = 23 - static_cast<int>((title.size() + 79) / 80) - 1;
    std::string first_screen;
    for (int line = 1; line <= shown; ++line) {
        first_screen += (line < 10 ? " " : "") + std::to_string(line) + "  // line " +
                        std::to_string(line) + "\n";
    }
    const std::string transcript =
        steps_screen + "«1»\n" +
        "\nStep 1 of 4: the first program\n\n"
        "   1  hello_world          fundamentals/hello_world\n"
        "      the first program\n"
        "\nType a number to run it, s and a number to read its source first,\n"
        "w and a number to watch it run, n for the next step, b for all the steps,\nq to leave: "
        "«s1»\n"
        "\n" +
        title + "\nmain.cpp (40 lines)\n" + first_screen + "-- main.cpp line " +
        std::to_string(shown) +
        " of 40: Enter shows more, q and Enter stops --«q»\n"
        "Type r and Enter to run hello_world, or Enter to go back: «r»\n"
        "\nHello World!!!\nhello_world ended normally (status 0).\n"
        "Press Enter to go back to the list.«»\n"
        "\nStep 1 of 4: the first program\n\n";
    const harness::Outcome outcome = play(with_home(transcript, home));
    EXPECT_EQ(outcome.dialogue_fault, "");
}

TEST_F(Collection, InABuildFolderAProgramThatDoesNotBuildIsMarkedAndShowsWhy)
{
    // build/launcher/teaching-collection, build/GROUP/NAME/NAME, and the catalogue in
    // the source folder that build/CMakeCache.txt names.
    const fs::path source = top / "source";
    const fs::path build = source / "build/default";
    write(source / "catalogue.tsv", catalogue);
    write(build / "CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=" + source.string() + "\n");
    fs::create_directories(build / "launcher");
    fs::copy_file(LAUNCHER_PATH, build / "launcher/teaching-collection");
    write(build / "build-failures/hello_world.log", "main.cpp:8:13: error: expected ';'\n");
    const std::string transcript =
        "\nThe teaching collection: 7 small C++ programs to read, run and change,\n"
        "in 4 steps from the first program on:\n\n"
        "   1  the first program           1 program, 1 does not build\n"
        "   2  input                       1 program\n"
        "   3  files                       2 programs\n"
        "   4  endings                     3 programs\n"
        "\nThe programs keep their files in " +
        (source / "play-files").string() +
        "\n"
        "\nType a step's number, or a program's name to run it (q leaves): "
        "«1»\n"
        "\nStep 1 of 4: the first program\n\n"
        "   1  hello_world          fundamentals/hello_world  (does not build)\n"
        "      the first program\n"
        "\nType a number to run it, s and a number to read its source first,\n"
        "w and a number to watch it run, n for the next step, b for all the steps,\nq to leave: "
        "«1»\n"
        "\nhello_world does not build. The compiler said:\n\n"
        "main.cpp:8:13: error: expected ';'\n"
        "\nMend the error, then ./play hello_world builds and runs it again.\n"
        "Press Enter to go back to the list.«q»\n";
    const harness::Outcome outcome = play(transcript, build / "launcher/teaching-collection");
    EXPECT_EQ(outcome.dialogue_fault, "");
}

// A small trace of hello_world, in the form testing/trace records: three steps, the
// second changes a variable, the last one shows a value too long for the screen.
const std::string hello_trace = R"({"program": "hello_world",
 "transcript": "fundamentals/hello_world/README.md, session 1",
 "steps": [
  {"file": "fundamentals/hello_world/main.cpp", "line": 4,
   "frames": [{"function": "main", "file": "fundamentals/hello_world/main.cpp", "line": 4,
               "variables": []}],
   "wrote": "Hello ", "read": null},
  {"file": "fundamentals/hello_world/main.cpp", "line": 5,
   "frames": [{"function": "main", "file": "fundamentals/hello_world/main.cpp", "line": 5,
               "variables": [{"name": "count", "type": "int", "value": "1", "declared": 4,
                              "changed": true}]}],
   "wrote": "World!!!\n", "read": "Ann"},
  {"file": "fundamentals/hello_world/main.cpp", "line": 6,
   "frames": [{"function": "main", "file": "fundamentals/hello_world/main.cpp", "line": 6,
               "variables": [{"name": "count", "type": "int", "value": "1", "declared": 4},
                             {"name": "name", "type": "std::string", "value": "\u00c5sa )" +
                                std::string(100, 'x') +
                                R"(", "text": true, "declared": 5, "changed": true}]}],
   "wrote": "", "read": null}],
 "end": "exit 0",
 "sources": {"fundamentals/hello_world/main.cpp":
   "// hello_world\n#include <iostream>\nint main() {\n    int count = 1;\n    std::string name = \"Ann\";\n    std::cout << name;\n}\n"}}
)";

// The screens of a watch, each from its heading to its prompt.
std::vector<std::string> watch_screens(const std::string& out)
{
    std::vector<std::string> screens;
    std::size_t at = out.find("\nhello_world, step ");
    while (at != std::string::npos) {
        const std::size_t end = out.find("leave: ", at);
        screens.push_back(out.substr(at + 1, end + 7 - at - 1));
        at = out.find("\nhello_world, step ", end);
    }
    return screens;
}

TEST_F(Collection, WatchStepsThroughATraceForwardAndBack)
{
    write(top / "usr/lib/teaching-collection/traces/hello_world.json", hello_trace);
    const harness::Outcome outcome = typed("w hello_world\n\n\nb\nq\nq\n");
    const std::vector<std::string> screens = watch_screens(outcome.out);
    ASSERT_EQ(screens.size(), 4u) << outcome.out;
    EXPECT_EQ(screens[0],
              "hello_world, step 1 of 3: main.cpp line 4, in main\n\n"
              "     1  // hello_world\n"
              "     2  #include <iostream>\n"
              "     3  int main() {\n"
              " >   4      int count = 1;\n"
              "     5      std::string name = \"Ann\";\n"
              "     6      std::cout << name;\n"
              "     7  }\n\n"
              "Calls: main\n"
              "Here: no variables yet\n"
              "Changed: nothing\n"
              "Output so far: nothing yet\n"
              "Enter: next step, b: back, a number: that step, q: leave: ");
    EXPECT_NE(screens[1].find("Changed: count = 1\n"
                              "This line reads the answer: Ann\n"
                              "Output so far:\n| Hello \n"),
              std::string::npos)
        << screens[1];
    EXPECT_NE(screens[2].find("Output so far:\n| Hello World!!!\n| \n"), std::string::npos)
        << screens[2];
    EXPECT_EQ(screens[3], screens[1]);  // b went back a step
    for (const std::string& screen : screens) {
        std::istringstream lines(screen);
        int rows = 0;
        for (std::string line; std::getline(lines, line); ++rows) {
            EXPECT_LE(line.size(), 80u) << line;  // bytes: the long name is cut with ...
        }
        EXPECT_LE(rows, 24);
    }
    // q left the trace for the list of the program's step, and q there the launcher.
    EXPECT_NE(outcome.out.find("leave: \nStep 1 of 4: the first program"), std::string::npos);
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST_F(Collection, WatchFromAStepListToTheEndOfTheRun)
{
    write(top / "usr/lib/teaching-collection/traces/hello_world.json", hello_trace);
    const harness::Outcome outcome = typed("1\nw 1\n3\n\n\nq\n");
    const std::vector<std::string> screens = watch_screens(outcome.out);
    ASSERT_EQ(screens.size(), 2u) << outcome.out;
    EXPECT_TRUE(screens[1].starts_with("hello_world, step 3 of 3:")) << screens[1];
    EXPECT_NE(outcome.out.find("\nhello_world: the run is over after 3 steps, it ended with "
                               "exit 0\n\nOutput so far:\n| Hello World!!!\n| \n\n"
                               "b goes back a step, Enter or q leaves: \nStep 1 of 4"),
              std::string::npos)
        << outcome.out;
}

TEST_F(Collection, WatchSaysWhyThereIsNothingToWatch)
{
    const struct {
        std::string answer;
        std::string said;
    } cases[] = {
        {"w greet_name", "There is no trace of greet_name to watch: "},
        {"w roster_writer",
         "roster_writer.json cannot be read: not JSON at character 11: the "
         "text ended\n"},
        {"w first_message_box",
         "first_message_box is a window program: only console programs "
         "have a trace to watch.\n"},
    };
    write(top / "usr/lib/teaching-collection/traces/roster_writer.json", "{\"steps\": [");
    for (const auto& c : cases) {
        const harness::Outcome outcome = typed(c.answer + "\nq\n");
        EXPECT_NE(outcome.out.find(c.said), std::string::npos) << c.answer << outcome.out;
        EXPECT_EQ(outcome.end(), "exit 0") << c.answer;
    }
}

}  // namespace
