// launcher_test: the launcher in a small collection of its own, laid out as an installed
// copy and as a build folder, with stand-in programs (shell scripts) that end in each way.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// Seven tab-separated columns a line, the fewest parse_catalogue() takes before it throws. The
// first line starts with # and is skipped; a trait of "-" gives an empty list, while
// "aborts,exceptions" gives two. Steps come from the fifth column in order of first appearance,
// not from the group: "endings" gathers minefield, crash and first_message_box from three groups.
// The screens expected below (7 programs in 4 steps, of 1, 1, 2 and 3) follow from these rows, so
// a row added here changes them.
const std::string catalogue =
    "# group\tprogram\tthe idea it shows\tkind\tstep\ttraits\tread\n"
    "fundamentals\thello_world\tthe first program\tconsole\tthe first program\t-\tmain.cpp\n"
    "fundamentals\tgreet_name\treading a word and writing it back\tconsole\tinput\t-\t"
    "greet.cpp main.cpp ../words/words.h\n"
    "files\troster_writer\twriting a text file\tfiles\tfiles\t-\tmain.cpp\n"
    "files\troster_reader\treading a text file line by line\tfiles\tfiles\t-\tmain.cpp\n"
    "adventures\tminefield\texceptions thrown and caught by type\tconsole\tendings\t"
    "aborts,exceptions\tmain.cpp\n"
    "fundamentals\tcrash\ta pointer to nowhere\tconsole\tendings\t-\tmain.cpp\n"
    "windows\tfirst_message_box\ta message box\twindow\tendings\t-\tmain.cpp\n";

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

// Replaces a file that is there already, which the tests use to put their own catalogue or source
// over the installed one. Binary mode keeps the text as it is given, byte for byte.
void write(const fs::path& path, const std::string& text)
{
    // An ofstream makes no folders, so without this step a file in a new folder would silently not
    // be written.
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is closed at the end of this statement, so the text is in the
    // file before a test changes its permissions or starts the launcher.
    std::ofstream(path, std::ios::binary) << text;
}

// A collection in a temporary folder: the launcher, the stand-ins and their sources.
class Collection : public ::testing::Test {
protected:
    // The fixture is constructed anew for each test, when current_test_info() already names the
    // test to run, so tests run side by side in several processes get folders of their own.
    fs::path top =
        fs::temp_directory_path() /
        ("launcher-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // home and launcher are built from top, and members are initialised in the order they are
    // declared, so both have to stay below it.
    fs::path home = top / "home";
    fs::path launcher = top / "usr/bin/teaching-collection";
    // The terminal's size as the launcher reads it when it writes to a pipe: wide enough
    // by default that the long folder names of the tests stay on one row.
    std::vector<std::string> screen = {"COLUMNS=200", "LINES=24"};

    // Clears what an interrupted earlier run may have left under the same name, then lays out the
    // installed copy that most tests start from. Tests of a build folder add theirs beside it.
    void SetUp() override
    {
        fs::remove_all(top);
        fs::create_directories(home);
        // The three folders have to lie to each other as PROGRAMS_FROM_LAUNCHER and
        // SOURCES_FROM_LAUNCHER say, since Collection::around() looks for the catalogue relative
        // to the launcher's own folder: from usr/bin it goes to usr/lib/teaching-collection.
        install(top / "usr/bin",
                top / "usr/lib/teaching-collection",
                top / "usr/share/doc/teaching-collection");
    }
    // Runs after a failed ASSERT too, so nothing is left on disk to look at afterwards. That is
    // why the checks stream the launcher's output or the name of the case into their messages.
    void TearDown() override { fs::remove_all(top); }

    // Lays out an installed copy: the launcher in `bin`, the catalogue and all the executables
    // flat in `programs`, as Collection::executable() expects outside a build folder, and the
    // sources by group and program in `sources`.
    void install(const fs::path& bin, const fs::path& programs, const fs::path& sources)
    {
        // copy_file() makes no folders either, so `bin` has to be there first.
        fs::create_directories(bin);
        // A copy and not a symbolic link: own_path() reads /proc/self/exe, which names the file
        // behind a link, and the folders would then be looked for around the built launcher
        // instead of around this one.
        fs::copy_file(
            LAUNCHER_PATH, bin / "teaching-collection", fs::copy_options::overwrite_existing);
        write(programs / "catalogue.tsv", catalogue);
        for (const auto& [name, script] : stand_ins) {
            // The first line lets the system start the text file as a program through the shell.
            write(programs / name, "#!/bin/sh\n" + script + "\n");
            // A file made by an ofstream has no execute permission. With `add`, the permissions it
            // has are kept and the owner's are completed.
            fs::permissions(programs / name, fs::perms::owner_all, fs::perm_options::add);
        }
        // Forty lines are more than the 24 rows of the default screen, so showing this source has
        // to stop part of the way.
        write(sources / "fundamentals/hello_world/main.cpp", numbered_lines(40));
        // This name is not in the catalogue's `read` column. Collection::sources() goes through
        // that column and not through the folder, so the file is not among the sources shown.
        write(sources / "fundamentals/hello_world/hello_world_test.cpp", "left out\n");
        write(sources / "fundamentals/greet_name/main.cpp", "// greet_name's main\n");
        write(sources / "fundamentals/greet_name/greet.cpp", "// where to start\n");
        // Reached from greet_name as "../words/words.h": sources() joins that to
        // fundamentals/greet_name and normalises it to fundamentals/words/words.h.
        write(sources / "fundamentals/words/words.h", "// shared with other programs\n");
        // The statuses two programs give a meaning of their own, told beside them.
        write(
            sources / "files/roster_reader/statuses.tsv",
            "# status\twhat it means\n1\tfound no dragons.txt to read; roster_writer writes it\n");
        // These lines end in \r\n to cover the branch of parse_statuses() that drops the \r. Kept,
        // it would stand between "chosen" and " (status 2)" in the ending shown.
        write(sources / "windows/first_message_box/statuses.tsv",
              "1\tended with the button OK chosen\r\n2\tended with the button Cancel chosen\r\n");
    }

    static std::string numbered_lines(int count)
    {
        std::string text;
        for (int line = 1; line <= count; ++line) {
            text += "// line " + std::to_string(line) + "\n";
        }
        return text;
    }

    // The launcher at `path`, with the test's home folder and screen.
    harness::Run launcher_run(const fs::path& path)
    {
        // The environment is put together here, from `screen` as it is at this moment. A test that
        // wants another size or another variable has to change `screen` before it calls play(),
        // alone() or typed(); a Run made earlier keeps the old values.
        harness::Run run;
        run.program = path.string();
        // home_folder() reads HOME, so the programs' files land under the test's own folder and
        // not in the home of whoever runs the tests.
        run.environment = {"HOME=" + home.string()};
        run.environment.insert(run.environment.end(), screen.begin(), screen.end());
        return run;
    }

    // Plays a transcript (answers in «») against the launcher at `path`.
    harness::Outcome play(const std::string& transcript, const fs::path& path)
    {
        // Nothing is checked here: the caller has to look at dialogue_fault in the outcome, and at
        // end() where the transcript goes on to the launcher's end.
        harness::Run run = launcher_run(path);
        run.dialogue = harness::parse_transcript(transcript).dialogue;
        return harness::run(run);
    }
    // Most dialogues are with the installed copy; the two-argument form is for a launcher that
    // stands elsewhere, such as in a build folder.
    harness::Outcome play(const std::string& transcript) { return play(transcript, launcher); }

    // The launcher given one program's name (or an option) on its command line.
    harness::Outcome alone(const std::string& name)
    {
        // No input is given. The ending expected of greet_name relies on this: its `read` fails
        // and the script exits with 1.
        harness::Run run = launcher_run(launcher);
        run.arguments = {name};
        return harness::run(run);
    }

    // The launcher with everything typed at once.
    harness::Outcome typed(const std::string& input)
    {
        // What is typed is not echoed into the output. A transcript for play() has "«n»\n" before
        // the next screen, whereas the output here goes straight on after the question, as in "(q
        // leaves): \nStep 1 of 4".
        harness::Run run = launcher_run(launcher);
        run.input = input;
        return harness::run(run);
    }
};

// HOME stands for the test's home folder, which differs from test to test, so this text has to go
// through with_home() before it is compared. The counts and their singular or plural follow from
// `catalogue`.
const std::string steps_screen =
    "\nThe teaching collection: 7 small C++ programs to read, run and change,\n"
    "in 4 steps from the first program on:\n\n"
    "   1  the first program           1 program\n"
    "   2  input                       1 program\n"
    "   3  files                       2 programs\n"
    "   4  endings                     3 programs\n"
    "\nThe programs keep their files in HOME/teaching-collection-files\n"
    "\nType a step's number, or a program's name to run it (q leaves): ";

// The numbers are places within the step, in the catalogue's order: 1 is roster_writer and 2 is
// roster_reader, whatever their places in the whole catalogue.
const std::string files_step =
    "\nStep 3 of 4: files\n\n"
    "   1  roster_writer        files/roster_writer\n"
    "      writing a text file\n"
    "   2  roster_reader        files/roster_reader\n"
    "      reading a text file line by line\n"
    "\nType a number to run it, s and a number to read its source,\n"
    "w or c and a number to watch it run or check its tasks,\nn for the next step, b for all the "
    "steps, q to leave: ";

// The rows of the output as a terminal shows them: the Enter typed after a question
// ends its row.
std::vector<std::string> rows_on_screen(std::string out)
{
    // These are the ends of the launcher's questions. Output from typed() lacks the Enter after
    // them, so a question and the text that follows would count as one row and look too wide.
    for (const std::string question : {"leave: ", "leaves): ", "\n> ", "go back: ", "stops --"}) {
        for (std::size_t at = out.find(question); at != std::string::npos;
             at = out.find(question, at)) {
            // Moves past the question before the row is ended, so the next search cannot find the
            // same question again and loop forever. "leave: Step" becomes "leave: \nStep", two
            // rows.
            at += question.size();
            out.insert(at, "\n");
        }
    }
    std::vector<std::string> rows;
    // getline() gives no extra row for a final line break, but does give the last row when it has
    // none, as with a closing question.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    return rows;
}

// Puts the home folder in place of each HOME in an expected text. The text is taken by value, so
// the shared screens above stay as they are for the next use.
std::string with_home(std::string text, const fs::path& home)
{
    const std::string mark = "HOME";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), home.string());
        // Goes on behind the path just put in. If that path held the letters HOME itself, a search
        // from its start would replace them again without end.
        at += home.string().size();
    }
    return text;
}

// The launcher is expected to end with the program's own status, and for a signal with 128 plus
// its number: 128 + 6 for SIGABRT is 134, 128 + 11 for SIGSEGV is 139. Status 1 reads differently
// for greet_name and roster_reader because only the latter has a statuses.tsv that gives 1 a
// meaning.
TEST_F(Collection, EveryEndIsToldInWordsWithItsStatus)
{
    // In each `out`, one line break comes before the program's output and one after it. Output
    // that ends its own line, like minefield's, is therefore followed by an empty row, and crash,
    // which writes nothing, leaves two breaks in a row. The line greet_name writes to its error
    // stream is not part of `out`.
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
         "\n\ncrash crashed: it used memory that is not its own, or a recursion too deep for the "
         "stack (SIGSEGV).\n",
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

// "hello" is the beginning of hello_world, but Collection::find() compares whole names, so a
// beginning is not enough. The refusal goes to the error stream, and standard output stays empty
// for whoever reads it through a pipe.
TEST_F(Collection, AnUnknownNameOnTheCommandLineIsRefused)
{
    const harness::Outcome outcome = alone("hello");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "There is no program called \"hello\". Run teaching-collection alone to see the "
              "list.\n");
    EXPECT_EQ(outcome.end(), "exit 2");
}

// The order of the two programs matters: roster_reader prints the dragons.txt that roster_writer
// has just made, which works only if both run in the same folder and the file outlives the first
// run.
TEST_F(Collection, TheEndingStaysUntilEnterAndThenTheStepComesBack)
{
    // After «1» come three line breaks: the Enter typed, the one before the program's output, and
    // the one after it, with nothing between the last two because roster_writer prints nothing. «»
    // is Enter alone.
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

// A wrong answer brings a hint and a short "> " question instead of the whole list again, and that
// question takes the same answers: hello_world typed there runs.
TEST_F(Collection, UnknownAnswersGetAOneLineHint)
{
    // The range in a hint is that of the list shown: "1 to 4" for the four steps, "1 to 1" for a
    // step with one program. So "s 2" is refused in step 1 although the catalogue has seven
    // programs.
    const std::string transcript =
        steps_screen + "«9»\n" +
        "\"9\" is not a step or a program: type 1 to 4, a program's name such as hello_world, "
        "or q.\n> «hello_world»\n\nHello World!!!\nhello_world ended normally (status 0).\n"
        // After a program chosen by name, the list it was chosen from comes back.
        "Press Enter to go back to the list.«»\n" +
        steps_screen + "«n»\n" +
        "\nStep 1 of 4: the first program\n\n"
        "   1  hello_world          fundamentals/hello_world\n"
        "      the first program\n"
        "\nType a number to run it, s and a number to read its source,\n"
        "w or c and a number to watch it run or check its tasks,\nn for the next step, b for all "
        "the steps, q to leave: "
        "«s "
        "2»\n"
        "\"s 2\" is not on this list: type 1 to 1, s, w or c and a number, a program's name, n, b "
        "or q.\n> «b»\n" +
        // Enter alone and b at the top show the steps again.
        steps_screen + "«»\n" + steps_screen + "«b»\n" + steps_screen + "«q»\n[exit 0]";
    const harness::Outcome outcome = play(with_home(transcript, home));
    EXPECT_EQ(outcome.dialogue_fault, "");
    EXPECT_EQ(outcome.end(), "exit 0");
}

// n goes on from the top to the first step, and from the last step, which says so, back to
// all the steps.
TEST_F(Collection, NGoesOnFromTheTopAndFromTheLastStepBackToAllTheSteps)
{
    // The answers in turn: n opens step 1, b returns to all the steps, 4 opens the last step, n
    // leads from there to all the steps, and q leaves.
    const harness::Outcome outcome = typed("n\nb\n4\nn\nq\n");
    EXPECT_NE(outcome.out.find("(q leaves): \nStep 1 of 4: the first program\n"), std::string::npos)
        << outcome.out;
    // The last step words its question differently, "n or b for all the steps", as there is no
    // next step. The steps screen has to follow it directly, which shows that n led there.
    EXPECT_NE(outcome.out.find("w or c and a number to watch it run or check its tasks,\n"
                               "n or b for all the steps, q to leave: " +
                               with_home(steps_screen, home)),
              std::string::npos)
        << outcome.out;
}

// The files shown, their order and their names are the catalogue's: the one to read
// first, then the others, a shared header from another folder included.
TEST_F(Collection, TheSourceShowsTheCataloguesFilesInItsOrder)
{
    // s with a name works from the steps screen. The empty answer declines the offer to run the
    // program, and q leaves the launcher.
    harness::Run run = launcher_run(launcher);
    run.input = "s greet_name\n\nq\n";
    const std::string out = harness::run(run).out;
    // The title, three headings and three lines of source take seven rows of the 24, so no
    // question comes between the files and they can be compared as one text. The title is matched
    // from its last folders on, which leaves out the temporary path.
    EXPECT_NE(out.find("/fundamentals/greet_name:\n"
                       "greet.cpp (1 line)\n1  // where to start\n"
                       "main.cpp (1 line)\n1  // greet_name's main\n"
                       "../words/words.h (1 line)\n1  // shared with other programs\n"),
              std::string::npos)
        << out;
}

// Follows one source from the list to a run: s1, written without a space, opens it, q stops it
// after the first screen, and r runs the program from the question that comes next.
TEST_F(Collection, TheSourceComesAScreenAtATimeThenOffersToRun)
{
    const std::string title = "hello_world, in " +
                              (top / "usr/share/doc/teaching-collection").string() +
                              "/fundamentals/hello_world:";
    // Of the 24 rows, the title, the file's heading and the question take one each.
    const int shown = 24 - 3;
    std::string first_screen;
    for (int line = 1; line <= shown; ++line) {
        first_screen += (line < 10 ? " " : "") + std::to_string(line) + "  // line " +
                        std::to_string(line) + "\n";
    }
    const std::string transcript = steps_screen + "«1»\n" +
                                   "\nStep 1 of 4: the first program\n\n"
                                   "   1  hello_world          fundamentals/hello_world\n"
                                   "      the first program\n"
                                   "\nType a number to run it, s and a number to read its source,\n"
                                   "w or c and a number to watch it run or check its tasks,\nn for "
                                   "the next step, b for all the steps, q to leave: "
                                   "«s1»\n"
                                   "\n" +
                                   title + "\nmain.cpp (40 lines)\n" + first_screen +
                                   "-- main.cpp line " + std::to_string(shown) +
                                   " of 40: Enter shows more, q and Enter stops --«q»\n"
                                   "Type r and Enter to run hello_world, or Enter to go back: «r»\n"
                                   "\nHello World!!!\nhello_world ended normally (status 0).\n"
                                   "Press Enter to go back to the list.«»\n"
                                   "\nStep 1 of 4: the first program\n\n";
    // The transcript breaks off inside the list that comes back, before any q, so there is no end
    // of the launcher to check here, only the dialogue.
    const harness::Outcome outcome = play(with_home(transcript, home));
    EXPECT_EQ(outcome.dialogue_fault, "");
}

// No program is built in this folder at all, yet only hello_world is marked: the mark comes from
// the log in build-failures, which build_failure() reads, and not from whether an executable is
// there.
TEST_F(Collection, InABuildFolderAProgramThatDoesNotBuildIsMarkedAndShowsWhy)
{
    // build/launcher/teaching-collection, build/GROUP/NAME/NAME, and the catalogue in
    // the source folder that build/CMakeCache.txt names.
    const fs::path source = top / "source";
    // Lies inside the source folder, but the launcher does not rely on that: it goes up from
    // build/launcher to the build folder and takes the source folder from the cache file there.
    const fs::path build = source / "build/default";
    write(source / "catalogue.tsv", catalogue);
    // configured_source() looks for a line that starts with exactly this key and takes the rest of
    // the line as the folder.
    write(build / "CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=" + source.string() + "\n");
    fs::create_directories(build / "launcher");
    fs::copy_file(LAUNCHER_PATH, build / "launcher/teaching-collection");
    // What the compiler said of one operator turned the wrong way: two errors, many notes,
    // lines wider than the screen.
    std::string message =
        "main.cpp: In function 'int main()':\n"
        "main.cpp:8:15: error: no match for 'operator>>' (operand types are "
        "'std::ostream' {aka 'std::basic_ostream<char>'} and 'const char [6]'), "
        "in the line that writes the greeting to the console, where the "
        "operator meant to write is the one that reads\n";
    // Thirty notes make the log 33 lines long: the two above, these, and the second error below.
    // That error lies beyond the first screen, so the "2 errors" told at the top have to be
    // counted in the whole text.
    for (int note = 1; note <= 30; ++note) {
        message += "  note: candidate " + std::to_string(note) + "\n";
    }
    message += "main.cpp:9:1: error: expected ';' before '}' token\n";
    write(build / "build-failures/hello_world.log", message);
    std::string first_screen;
    for (int note = 1; note <= 17; ++note) {
        first_screen += "  note: candidate " + std::to_string(note) + "\n";
    }
    // The steps screen is written out here rather than taken from steps_screen, because step 1
    // carries the mark and the files folder is play-files in the source folder instead of one in
    // the home folder.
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
        "\nType a number to run it, s and a number to read its source,\n"
        "w or c and a number to watch it run or check its tasks,\nn for the next step, b for all "
        "the steps, q to leave: "
        "«1»\n"
        "\nhello_world does not build: the compiler found 2 errors, the first at main.cpp:8:15. "
        "What it said, a screen at a time:\n\n"
        "main.cpp: In function 'int main()':\n"
        "main.cpp:8:15: error: no match for 'operator>>' (operand types are 'std::ostream' {aka "
        "'std::basic_ostream<char>'} and 'const char [6]'), in the line that writes the greeting "
        "to the console, where \n"
        "  the operator meant to write is the one that reads\n" +
        first_screen +
        "-- the compiler's message line 19 of 33: Enter shows more, q and Enter stops --«q»\n"
        "Mend the error, then ./play hello_world builds and runs it again.\n"
        "Press Enter to go back to the list.«q»\n";
    const harness::Outcome outcome = play(transcript, build / "launcher/teaching-collection");
    EXPECT_EQ(outcome.dialogue_fault, "");
}

TEST_F(Collection, OnANarrowScreenEveryLineFitsAndTheStepScreenFitsItsRows)
{
    // Replaces the whole default screen, and has to come before typed(), which copies it into the
    // run.
    screen = {"COLUMNS=60", "LINES=20"};
    // A step as long as the collection's longest, one idea too wide for a row.
    std::string longest;
    // "longest" is a title not seen before, so it becomes the fifth step. These programs have no
    // executables, sources or statuses.tsv: the test only lists them, and read_text() gives an
    // empty text for a file that cannot be opened.
    for (int program = 1; program <= 7; ++program) {
        longest += "classes\tprogram_" + std::to_string(program) + "\t" +
                   (program == 7 ? "a two-player game of turns, with one Player object per realm"
                                 : "a class") +
                   "\tconsole\tlongest\t-\tmain.cpp\n";
    }
    // Written over the catalogue that SetUp() installed. The seven catalogue rows stay in front,
    // so the four known steps keep their numbers.
    write(top / "usr/lib/teaching-collection/catalogue.tsv", catalogue + longest);
    write(top / "usr/share/doc/teaching-collection/fundamentals/hello_world/main.cpp",
          "int main()\n{\n    return 0;  // a round stone lies in the middle of the harbour, "
          "shaped like a boat\n    // " +
              std::string(70, 'x') + "\n}\n");
    // The second answer is long on purpose: quoted back in full it would help push the hint past
    // the row. Its first 24 characters and three dots are shown instead.
    const harness::Outcome outcome = typed("5\nnot a program of this step at all\nq\n");
    for (const std::string& row : rows_on_screen(outcome.out)) {
        // size() counts bytes, which equals columns here because the texts shown are plain ASCII.
        EXPECT_LE(row.size(), 60U) << row;
    }
    // If the heading is not found, `start` is npos, and a search from there finds nothing either,
    // so the ASSERT on `prompt` covers both. It has to stop the test, since substr() would throw
    // on such a start.
    const std::size_t start = outcome.out.find("Step 5 of 5: longest");
    const std::size_t prompt = outcome.out.find("q to leave: ", start);
    ASSERT_NE(prompt, std::string::npos) << outcome.out;
    const std::string step = outcome.out.substr(start, prompt - start);
    // The question's own row has no line break after it, hence the + 1. The sum may reach 20, the
    // LINES set above.
    EXPECT_LE(std::count(step.begin(), step.end(), '\n') + 1, 20) << step;
    // With its indent of six, the idea up to "per" takes 6 + 54 = 60 columns, exactly the width of
    // the screen, so "realm" has to go to the next row, under the same indent.
    EXPECT_NE(step.find("      a two-player game of turns, with one Player object per\n"
                        "      realm\n"),
              std::string::npos)
        << step;
    // A long answer is quoted back shortened.
    EXPECT_NE(outcome.out.find("\"not a program of this st...\" is not on this list: type 1 to\n"
                               "7, s, w or c and a number, a program's name, n, b or q.\n"),
              std::string::npos)
        << outcome.out;

    // A source line wider than the screen goes on under its own text, not its number,
    // broken after a space, each further row marked; a run without spaces is cut.
    const harness::Outcome source = typed("1\ns1\n\nq\n");
    EXPECT_NE(source.out.find("3      return 0;  // a round stone lies in the middle of \n"
                              "+  the harbour, shaped like a boat\n"
                              "4      // " +
                              std::string(50, 'x') + "\n+  " + std::string(20, 'x') + "\n5  }\n"),
              std::string::npos)
        << source.out;
}

// Only pieces of the help are looked for, so its wording and layout can change around them. An
// option that is not known gets the short usage on the error stream and status 2, not the message
// about an unknown program.
TEST_F(Collection, HelpSaysWhatItDoesItsKeysAndItsFilesFolder)
{
    for (const char* option : {"--help", "-h"}) {
        const harness::Outcome outcome = alone(option);
        EXPECT_EQ(outcome.end(), "exit 0") << option;
        for (const char* told : {"Usage: teaching-collection [PROGRAM]",
                                 "teaching-collection --check PROGRAM",
                                 "s and a number",
                                 "c and a number",
                                 "Ctrl-D",
                                 "Ctrl-C",
                                 "~/teaching-collection-files",
                                 "TEACHING_COLLECTION_FILES"}) {
            EXPECT_NE(outcome.out.find(told), std::string::npos) << option << ": " << told;
        }
    }
    const harness::Outcome unknown = alone("--version");
    EXPECT_EQ(unknown.err,
              "Usage: teaching-collection [PROGRAM]  (--help tells more)\n"
              "       teaching-collection --check PROGRAM [TASK]\n");
    EXPECT_EQ(unknown.end(), "exit 2");
}

// Walks through the choices of spare_files_folder() by blocking its candidates one after another,
// then shows that the environment variable gets round the home folder altogether.
TEST_F(Collection, AFilesFolderThatCannotBeMadeIsNamedWithAFolderThatCan)
{
    // A home folder that is a file: nothing can be made in it, not even by root.
    fs::remove_all(home);
    // Possible only because the folder of that name was removed just before. Making a folder below
    // a regular file fails with "Not a directory", the reason quoted in the expected message.
    write(home, "not a folder\n");
    const fs::path temporary = top / "tmp";
    // temp_directory_path() reads TMPDIR, so the launcher looks for its spare folder in here and
    // leaves the machine's shared temporary folder alone. `screen` serves for any variable of the
    // launcher's environment, not just the size.
    screen.push_back("TMPDIR=" + temporary.string());
    // The same lookup as in user_name(), so that both arrive at the same folder name. An ASSERT,
    // because the entry is used on the next line.
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    const std::string spare = "teaching-collection-files-" + std::string(user->pw_name);
    const std::string cannot_run =
        "\nhello_world cannot run: the folder for the programs' files,\n  " +
        (home / "teaching-collection-files").string() +
        "\ncould not be made (Not a directory).\n"
        "Set TEACHING_COLLECTION_FILES to a folder you can write";
    // What stands in the temporary folder already (files, which no folder can be made as),
    // and the folder suggested then: the first that the launcher could make and write in.
    const struct {
        // With {spare} in the way, usable() fails for the plain name, as a file stands there, and
        // the launcher goes on to "-2". With all three taken nothing is left to suggest, and the
        // message ends after its advice.
        std::vector<std::string> in_the_way;
        std::string suggested;
    } cases[] = {
        {{}, spare},
        {{spare}, spare + "-2"},
        {{spare, spare + "-2", spare + "-3"}, ""},
    };
    for (const auto& c : cases) {
        // The launcher leaves the folder it suggests behind. Without this, the second case could
        // not write its file where the first case's folder stands, and the case would test
        // nothing.
        fs::remove_all(temporary);
        fs::create_directories(temporary);
        for (const std::string& name : c.in_the_way) {
            write(temporary / name, "another user's\n");
        }
        const harness::Outcome outcome = alone("hello_world");
        if (c.suggested.empty()) {
            EXPECT_EQ(outcome.out, cannot_run + ".\n");
        } else {
            const fs::path suggested = temporary / c.suggested;
            EXPECT_EQ(outcome.out,
                      cannot_run + ", e.g.:\n  export TEACHING_COLLECTION_FILES=" +
                          suggested.string() + "\nthen:\n  teaching-collection\n");
            // The suggested folder has to exist already when the learner is told of it, and has to
            // be empty: usable() writes a probe file to try it and removes that again.
            EXPECT_TRUE(fs::is_directory(suggested)) << suggested;
            EXPECT_TRUE(fs::is_empty(suggested)) << suggested;
        }
        EXPECT_EQ(outcome.end(), "exit 1");
    }

    // The list does not claim the folder: it says what to do instead.
    const harness::Outcome listed = typed("q\n");
    // The temporary folder is still as the last case left it, with all three names blocked, so
    // just the beginning of the message is compared, up to the name of the variable.
    EXPECT_NE(listed.out.find("\nThe folder for the programs' files, " +
                              (home / "teaching-collection-files").string() +
                              ", cannot be made. Set TEACHING_COLLECTION_FILES"),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(listed.out.find("The programs keep their files in"), std::string::npos);

    // The folder that the variable names is made and used instead.
    const fs::path chosen = top / "chosen files";
    // Takes effect in the runs below, since launcher_run() reads `screen` afresh. The home folder
    // is still a file at this point, so the program can only have run in the chosen folder. The
    // space in the name shows that the path is passed on whole.
    screen.push_back("TEACHING_COLLECTION_FILES=" + chosen.string());
    EXPECT_EQ(alone("roster_writer").end(), "exit 0");
    EXPECT_EQ(harness::read_file(chosen / "dragons.txt"), "Copper Dragon\n");
}

// A program that cannot be started is told like an ending: the launcher waits for Enter, shows the
// list again and, left with q, ends with 0.
TEST_F(Collection, AProgramThatCannotStartSaysWhyAndTheListComesBack)
{
    // All three execute permissions go, because root may still run a file that has any one of
    // them, and the test would then fail for root.
    fs::permissions(top / "usr/lib/teaching-collection/hello_world",
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    const harness::Outcome outcome = typed("hello_world\n\nq\n");
    EXPECT_NE(outcome.out.find("\nhello_world could not be started: " +
                               (top / "usr/lib/teaching-collection/hello_world").string() +
                               " could not be run (Permission denied).\n"
                               "Press Enter to go back to the list."),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.end(), "exit 0");
}

// Collection::around() finds neither a CMakeCache.txt one folder up nor a catalogue, and reaches
// its last throw. From top/downloads the programs would be in top/lib/teaching-collection, the
// folder named in the message; the complete copy under top/usr is not searched for.
TEST_F(Collection, ALauncherWithoutItsFoldersSaysSoInALearnersWords)
{
    const fs::path alone_launcher = top / "downloads/teaching-collection";
    fs::create_directories(alone_launcher.parent_path());
    fs::copy_file(LAUNCHER_PATH, alone_launcher);
    const harness::Outcome outcome = harness::run(launcher_run(alone_launcher));
    EXPECT_EQ(outcome.err,
              "teaching-collection: the programs are not beside the launcher: it looks for them "
              "in\n  " +
                  (top / "lib/teaching-collection").string() +
                  "\nRun the launcher where it was installed, with its folders beside it, or\n"
                  "install the collection again.\n");
    EXPECT_EQ(outcome.end(), "exit 1");
}

// A small trace of hello_world, in the form testing/traces/trace records: three steps, the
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
    // Collects the step screens in the order they were shown, so a test can count them and compare
    // one with another. The screen at the end of a run has no "step" in its heading and is not
    // collected.
    std::vector<std::string> screens;
    std::size_t at = out.find("\nhello_world, step ");
    while (at != std::string::npos) {
        const std::size_t end = out.find("leave: ", at);
        // Leaves out the line break before the heading and takes in the 7 characters of "leave: ".
        // With `at` 10 and `end` 100 it copies 96 characters, from 11 to 106.
        screens.push_back(out.substr(at + 1, end + 7 - at - 1));
        at = out.find("\nhello_world, step ", end);
    }
    return screens;
}

// A step shows the state before its line has run: step 1 wrote "Hello " in the trace, yet its
// screen says "nothing yet", and the text appears from step 2 on.
TEST_F(Collection, WatchStepsThroughATraceForwardAndBack)
{
    screen = {"COLUMNS=80", "LINES=24"};
    write(top / "usr/lib/teaching-collection/traces/hello_world.json", hello_trace);
    // Enter twice goes from step 1 to 3 and b back to 2, so there are four screens. The first q
    // leaves the trace and the second the launcher.
    const harness::Outcome outcome = typed("w hello_world\n\n\nb\nq\nq\n");
    const std::vector<std::string> screens = watch_screens(outcome.out);
    // An ASSERT, as the screens are reached by index below, which would go out of bounds with
    // fewer.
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
    // The output ends with a line break, so an empty "| " row follows it: the row where the
    // program would write next.
    EXPECT_NE(screens[2].find("Output so far:\n| Hello World!!!\n| \n"), std::string::npos)
        << screens[2];
    EXPECT_EQ(screens[3], screens[1]);  // b went back a step
    for (const std::string& shown : screens) {
        std::istringstream lines(shown);
        // The question at the end has no line break, but getline() still returns it as a row, so
        // it is counted in the 24.
        int rows = 0;
        for (std::string line; std::getline(lines, line); ++rows) {
            EXPECT_LE(line.size(), 80u) << line;  // bytes: the long name is cut with ...
        }
        EXPECT_LE(rows, 24);
    }
    // q left the trace for the list it was chosen from, and q there the launcher.
    EXPECT_NE(outcome.out.find("leave: \nThe teaching collection: "), std::string::npos);
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST_F(Collection, WatchFromAStepListToTheEndOfTheRun)
{
    write(top / "usr/lib/teaching-collection/traces/hello_world.json", hello_trace);
    // 1 opens the step and w 1 its first program's trace, 3 jumps to the last step, Enter goes
    // past it to the end of the run, and another Enter returns to the step's list, the place the
    // watch was started from.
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

// A trace of two steps in which a member of an object changes, beside a C string in a
// char array and a text too long for one row.
const std::string pair_trace = R"({"program": "hello_world",
 "steps": [
  {"file": "main.cpp", "line": 2,
   "frames": [{"function": "main", "file": "main.cpp", "line": 2, "variables": [
     {"name": "pair", "type": "Pair", "value": "{first = 0, second = 7}", "changed": true,
      "members": [{"name": "first", "type": "int", "value": "0"},
                  {"name": "second", "type": "int", "value": "7"}]},
     {"name": "file_name", "type": "char [8]", "value": "...", "changed": true,
      "elements": [{"value": "'d'"}, {"value": "'.'"}, {"value": "'t'"}, {"value": "'\\0'"},
                   {"value": "'x'"}, {"value": "'\\0'"}, {"value": "'\\0'"}, {"value": "'\\0'"}]}]}],
   "wrote": "", "read": null},
  {"file": "main.cpp", "line": 3,
   "frames": [{"function": "main", "file": "main.cpp", "line": 3, "variables": [
     {"name": "pair", "type": "Pair", "value": "{first = 3, second = 7}", "changed": true,
      "members": [{"name": "first", "type": "int", "value": "3"},
                  {"name": "second", "type": "int", "value": "7"}]},
     {"name": "words", "type": "std::string", "text": true, "changed": true,
      "value": "the round stone in the middle of the harbour is shaped like a boat, or so the old sailors say"}]}],
   "wrote": "", "read": null}],
 "end": "exit 0",
 "sources": {"main.cpp": "int main() {\n    Pair pair{0, 7};\n    pair.first = 3;\n}\n"}}
)";

// The checks need both steps of pair_trace: `first` goes from 0 to 3 while `second` stays 7, so
// naming the whole pair as changed would be told apart from naming the one member.
TEST_F(Collection, WatchShowsWhatChangedOfAnObjectWholeTextsAndRefusesAStepNotThere)
{
    screen = {"COLUMNS=80", "LINES=24"};
    write(top / "usr/lib/teaching-collection/traces/hello_world.json", pair_trace);
    const harness::Outcome outcome = typed("w hello_world\n9\n\nq\nq\n");
    const std::vector<std::string> screens = watch_screens(outcome.out);
    // Step 1 is there twice, once more after the refused 9, and then step 2. In the array of step
    // 1 an 'x' stands behind the first '\0'; it must not show up in "d.t".
    ASSERT_EQ(screens.size(), 3u) << outcome.out;
    // A char array shows its text up to its end.
    EXPECT_NE(screens[0].find("file_name = \"d.t\""), std::string::npos) << screens[0];
    // A step that is not there is said so, and the step shown stays.
    EXPECT_NE(
        outcome.out.find("\nThere is no step 9: the steps are 1 to 2.\nhello_world, step 1 of 2"),
        std::string::npos)
        << outcome.out;
    // Of the object, only the member that changed; the long text goes on in the next row.
    EXPECT_NE(screens[2].find("Changed: pair.first = 3\n"
                              "         words = \"the round stone in the middle of the harbour "
                              "is shaped like \n"
                              "         a boat, or so the old sailors say\"\n"),
              std::string::npos)
        << screens[2];
    for (const std::string& shown : screens) {
        std::istringstream lines(shown);
        int rows = 0;
        for (std::string line; std::getline(lines, line); ++rows) {
            EXPECT_LE(line.size(), 80u) << line;
        }
        EXPECT_LE(rows, 24);
    }
}

// Three different reasons: no trace file, a file that is not whole JSON, and a program whose kind
// in the catalogue is window. In each case the launcher goes on and q ends it normally.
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
    // This text is 11 characters long and stops inside the array, so the reader meets its end at
    // character 11, the place the message names.
    write(top / "usr/lib/teaching-collection/traces/roster_writer.json", "{\"steps\": [");
    for (const auto& c : cases) {
        const harness::Outcome outcome = typed(c.answer + "\nq\n");
        EXPECT_NE(outcome.out.find(c.said), std::string::npos) << c.answer << outcome.out;
        EXPECT_EQ(outcome.end(), "exit 0") << c.answer;
    }
}

// The two ways to check differ: --check on the command line calls the transcript player directly,
// with the executable and the source folder, while c in the list goes through ./play with the
// program's name.
TEST_F(Collection, InABuildFolderCheckPlaysTheTasksAndCBuildsTheChangeFirst)
{
    // The build's transcript player and ./play stand in as scripts that say how they
    // were called.
    const fs::path source = top / "source";
    const fs::path build = source / "build/default";
    write(source / "catalogue.tsv", catalogue);
    // A heading without tasks is enough, because has_tasks() asks only whether the file is there.
    write(source / "fundamentals/hello_world/tasks.tsv", "# id\ttitle\thint\tfile\tfind\tchecks\n");
    write(build / "CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=" + source.string() + "\n");
    fs::create_directories(build / "launcher");
    fs::copy_file(LAUNCHER_PATH, build / "launcher/teaching-collection");
    // The places where checker() and play_script() look: testing/replay in the build folder and
    // play in the source folder.
    for (const fs::path& script : {build / "testing/replay", source / "play"}) {
        // Each script prints the path it was called by and its arguments, which the test compares.
        // The status 1 lets it see that the launcher hands on the player's result as its own.
        write(script, "#!/bin/sh\necho \"$0 $*\"\nexit 1\n");
        fs::permissions(script, fs::perms::owner_all, fs::perm_options::add);
    }
    harness::Run run = launcher_run(build / "launcher/teaching-collection");
    run.arguments = {"--check", "hello_world"};
    const harness::Outcome checked = harness::run(run);
    EXPECT_EQ(checked.out,
              "The tasks of hello_world:\n" + (build / "testing/replay").string() + " --check " +
                  (build / "fundamentals/hello_world/hello_world").string() + " " +
                  (source / "fundamentals/hello_world").string() + "\n");
    EXPECT_EQ(checked.end(), "exit 1");

    // The same Run is used again, so the arguments have to be emptied; with --check still in them
    // the list would not open.
    run.arguments = {};
    run.input = "c hello_world\n\nq\n";
    const harness::Outcome chosen = harness::run(run);
    EXPECT_NE(chosen.out.find("\n" + (source / "play").string() +
                              " --check hello_world\nPress Enter to go back to the list."),
              std::string::npos)
        << chosen.out;
}

// In an installed copy checker() gives nothing, so a program with tasks gets the command to use in
// the source folder instead. On the command line the same case ends with status 2, unlike the 1
// that a failed check gives.
TEST_F(Collection, CheckSaysWhereTasksAreCheckedAndWhichProgramsHaveNone)
{
    // Put beside the installed sources, since has_tasks() looks in the program's source folder and
    // not where the executables are.
    write(top / "usr/share/doc/teaching-collection/files/roster_writer/tasks.tsv",
          "# id\ttitle\thint\tfile\tfind\tchecks\n");
    const harness::Outcome installed = typed("3\nc 1\nq\n");
    EXPECT_NE(installed.out.find("The tasks are checked in the collection's own build: in its "
                                 "source folder,\n  ./play --check roster_writer\n"),
              std::string::npos)
        << installed.out;
    const struct {
        std::string answer;
        std::string said;
    } none[] = {
        {"c greet_name", "greet_name has no tasks to check.\n"},
        {"c first_message_box",
         "first_message_box has no tasks to check: a window program reads no answers.\n"},
    };
    for (const auto& c : none) {
        const harness::Outcome outcome = typed(c.answer + "\nq\n");
        EXPECT_NE(outcome.out.find(c.said), std::string::npos) << c.answer << outcome.out;
    }
    harness::Run run = launcher_run(launcher);
    run.arguments = {"--check", "roster_writer"};
    EXPECT_EQ(harness::run(run).end(), "exit 2");
}

}  // namespace
