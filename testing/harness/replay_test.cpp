// replay_test: how transcripts are read, the JSON that `replay --parse` prints for them,
// and the settings a run gives its program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "harness.h"

namespace {

// Runs the replay tool as its own process with `files` laid out for it, so the tests below compare
// what the tool prints and how it exits, not what a library call returns.
harness::Outcome parse(const std::map<std::string, std::string>& files, const std::string& file)
{
    harness::Run run = harness::command(REPLAY_PATH, {"--parse", file});
    run.files = files;
    return harness::run(run);
}

// The marks « and » are written as their UTF-8 bytes. The literal is broken after \xAB because a
// hex escape takes in every hex digit that follows: "\xAB3" and "\xABAnn" would otherwise run the
// 3 or the A into the escape. The quotes and the tab are there for the JSON to escape.
const std::string shop_transcript =
    "% clock 1767225600\n"
    "Welcome to the store.\n"
    "\xC2\xAB"
    "3\xC2\xBB\n"
    "You bought a \"Camel\"\n"
    "\xC2\xAB"
    "Ann Bob\xC2\xBB\n"
    "See ya!\tBye\n"
    "[exit 0]\n";

TEST(Replay, ParsesASessionFileIntoItsDialogue)
{
    const harness::Outcome outcome =
        parse({{"buying_a_camel.session", shop_transcript}}, "buying_a_camel.session");
    EXPECT_EQ(outcome.out,
              "{\"transcripts\": [\n"
              "  {\"name\": \"buying_a_camel\", \"clock\": 1767225600, \"dialogue\": ["
              "{\"output_before\": \"Welcome to the store.\\n\", \"answer\": \"3\\n\"}, "
              "{\"output_before\": \"You bought a \\\"Camel\\\"\\n\", \"answer\": \"Ann Bob\\n\"}"
              "], \"output_after\": \"See ya!\\u0009Bye\\n\", \"end\": \"exit 0\", "
              "\"text\": \"% clock 1767225600\\nWelcome to the store.\\n\xC2\xAB"
              "3\xC2\xBB\\nYou bought a \\\"Camel\\\"\\n\xC2\xAB"
              "Ann Bob\xC2\xBB\\nSee ya!\\u0009Bye\\n[exit 0]\\n\"}\n"
              "]}\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(Replay, ParsesEverySessionBlockOfAReadme)
{
    // Three session blocks with an sh block between the second and the third. The sh block must
    // neither appear nor use up a number, so the last block is readme-3 and not readme-4.
    const std::string readme =
        "# A program\n\n```session\nHello\n\xC2\xAB"
        "Ann\xC2\xBB\nHello Ann\n[exit 0]\n```\n\n"
        "Text between.\n\n```session\nAborted\n[signal SIGABRT]\n```\n"
        "```sh\nnot a session\n```\n"
        "```session\nNo end\n```\n";
    const harness::Outcome outcome = parse({{"README.md", readme}}, "README.md");
    // The first block takes the file's name in lower case, and later ones add -2 and -3. A block
    // without a % clock line has a null clock, and one without a closing [..] line has a null end,
    // where the others have a string.
    EXPECT_EQ(outcome.out,
              "{\"transcripts\": [\n"
              "  {\"name\": \"readme\", \"clock\": null, \"dialogue\": ["
              "{\"output_before\": \"Hello\\n\", \"answer\": \"Ann\\n\"}], "
              "\"output_after\": \"Hello Ann\\n\", \"end\": \"exit 0\", "
              "\"text\": \"Hello\\n\xC2\xAB"
              "Ann\xC2\xBB\\nHello Ann\\n[exit 0]\\n\"},\n"
              "  {\"name\": \"readme-2\", \"clock\": null, \"dialogue\": [], "
              "\"output_after\": \"Aborted\\n\", \"end\": \"signal SIGABRT\", "
              "\"text\": \"Aborted\\n[signal SIGABRT]\\n\"},\n"
              "  {\"name\": \"readme-3\", \"clock\": null, \"dialogue\": [], "
              "\"output_after\": \"No end\\n\", \"end\": null, \"text\": \"No end\\n\"}\n"
              "]}\n");
    EXPECT_EQ(outcome.end(), "exit 0");
}

TEST(Replay, AMalformedFileIsRefusedWithAReason)
{
    // Each reason is a fragment looked for anywhere in the error output, so the words around it
    // may change without breaking the test.
    const struct {
        const char* file;
        std::string content;
        const char* reason;
    } cases[] = {
        {"open.session",
         "Name?\n\xC2\xAB"
         "Ann\n[exit 0]\n",
         "not closed with \xC2\xBB"},
        {"close.session", "Name?\nAnn\xC2\xBB\n[exit 0]\n", "was not opened with \xC2\xAB"},
        {"end.session", "Name?\n[exit 0]\nmore\n", "stands before the end"},
        {"README.md", "```session\nName?\n", "not closed with ```"},
        {"missing.session", "", "cannot read"},
    };
    for (const auto& c : cases) {
        // Empty content stands for no file at all, not for an empty one: missing.session is never
        // created, so the tool fails on reading it.
        const std::map<std::string, std::string> files =
            c.content.empty() ? std::map<std::string, std::string>{}
                              : std::map<std::string, std::string>{{c.file, c.content}};
        const harness::Outcome outcome = parse(files, c.file);
        // A refused file leaves standard output empty, so a program that reads the JSON never gets
        // half a document; the reason goes to the error output.
        EXPECT_EQ(outcome.out, "") << c.file;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << c.file << ": " << outcome.err;
        EXPECT_EQ(outcome.end(), "exit 2") << c.file;
    }
}

TEST(Replay, AnAnswerKeepsItsSpacesAndEmptyAnswersCount)
{
    // Here the parser is called directly. The text stops right after [exit 1] with no line break,
    // and that last line must still count as the end and not as output.
    const harness::Transcript transcript = harness::parse_transcript(
        "Name?\n\xC2\xAB  Sir Lancelot \xC2\xBB\n\xC2\xAB\xC2\xBB\nBye\n[exit 1]");
    // ASSERT leaves the test here if the count is wrong, since the lines below index the first two
    // exchanges.
    ASSERT_EQ(transcript.dialogue.size(), 2u);
    EXPECT_EQ(transcript.dialogue[0].answer, "  Sir Lancelot \n");
    // The line break after the first » belongs to the first answer, so nothing is left over as
    // output before the second. An empty «» is still an answer: a lone line break.
    EXPECT_EQ(transcript.dialogue[1].output_before, "");
    EXPECT_EQ(transcript.dialogue[1].answer, "\n");
    EXPECT_EQ(transcript.output_after, "Bye\n");
    EXPECT_EQ(transcript.end, "exit 1");
    EXPECT_EQ(transcript.clock, std::nullopt);
}

// A draft types each answer once the program is quiet, in the form that is
// read back; a program that ends before its answers leaves the rest untyped.
TEST(Replay, RecordsADraftOfARealRun)
{
    // The process id in the name keeps test processes that run at the same time from sharing one
    // script.
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("replay-test-" + std::to_string(getpid()));
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the script is made executable and run. The prompts end without a line
    // break, which puts each answer on the same line as its prompt in the draft.
    std::ofstream(script) << "#!/bin/sh\nprintf 'Name? '\nread name\necho \"Hi $name\"\n"
                             "printf 'Again? '\nread again\nexit 3\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // `answers` holds whatever follows the script's path on the command line, so the second case
    // begins with the option --clock and its value. Its last answer, left, is one more than the
    // two the script reads, and it must not show up in the draft.
    const struct {
        std::vector<std::string> answers;
        std::string draft;
    } cases[] = {
        {{"Ann Bob", "no"},
         "Name? \xC2\xAB"
         "Ann Bob\xC2\xBB\nHi Ann Bob\nAgain? \xC2\xAB"
         "no\xC2\xBB\n[exit 3]\n"},
        {{"--clock", "1767225600", "Ann", "no", "left"},
         "% clock 1767225600\nName? \xC2\xAB"
         "Ann\xC2\xBB\nHi Ann\nAgain? \xC2\xAB"
         "no\xC2\xBB\n[exit 3]\n"},
    };
    for (const auto& c : cases) {
        harness::Run run = harness::command(REPLAY_PATH, {"--record", script.string()});
        run.arguments.insert(run.arguments.end(), c.answers.begin(), c.answers.end());
        const harness::Outcome outcome = harness::run(run);
        EXPECT_EQ(outcome.out, c.draft);
        // The script's own status, 3, is recorded in the draft as [exit 3]; the recording itself
        // succeeded, so the tool exits with 0.
        EXPECT_EQ(outcome.end(), "exit 0") << outcome.err;
        // Parsing the draft and writing it out again must give the same bytes, so a draft can be
        // saved as a transcript without being reshaped.
        EXPECT_EQ(harness::transcript_text(harness::parse_transcript(outcome.out)), c.draft);
    }
    // The checks above are EXPECT and not ASSERT, so a failed one does not leave the test before
    // the script is removed.
    std::filesystem::remove(script);
}

// Under --crlf a transcript is played as a console of Windows shows it: CR LF
// both ways, and an abort as status 3.
TEST(Replay, PlaysATranscriptAsAWindowsConsoleShowsIt)
{
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("replay-crlf-" + std::to_string(getpid()));
    // The shell's read drops the LF but keeps the CR, so the name must equal Ann followed by CR.
    // If the player typed a bare LF, the greeting would not be printed and the transcript would
    // fail. The doubled backslashes leave \r and \n for the script's printf to turn into bytes.
    std::ofstream(script)
        << "#!/bin/sh\nprintf 'Name?\\r\\n'\nread name\n"
           "[ \"$name\" = \"$(printf 'Ann\\r')\" ] && printf 'Hi Ann\\r\\n'\nexit 3\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    harness::Run run = harness::command(REPLAY_PATH, {"--crlf", script.string(), "abort.session"});
    // The transcript keeps plain LF and [signal SIGABRT], while the script writes CR LF and exits
    // with 3. It passes just because --crlf translates both.
    run.files = {{"abort.session",
                  "Name?\n\xC2\xAB"
                  "Ann\xC2\xBB\nHi Ann\n[signal SIGABRT]\n"}};
    const harness::Outcome outcome = harness::run(run);
    EXPECT_EQ(outcome.out, "1 passed, 0 failed\n");
    EXPECT_EQ(outcome.end(), "exit 0") << outcome.err;
    std::filesystem::remove(script);
}

// A setting of the run takes the place of the one the tests inherited (a program
// sees only the first of two settings of one name); a name alone takes it out.
TEST(Harness, ARunsSettingsReplaceOrRemoveInheritedOnes)
{
    ::setenv("TZ", "Europe/Paris", 1);
    ::setenv("COLLECTION_TAKEN_OUT", "1", 1);
    harness::Run run;
    // env prints the settings it was given, one to a line, so the output shows what a program of
    // this run would see.
    run.program = "env";
    // The three forms side by side: NAME=value replaces, a bare NAME removes, and NAME= keeps the
    // name with an empty value.
    run.environment = {"TZ=Asia/Tokyo", "COLLECTION_TAKEN_OUT", "COLLECTION_EMPTY="};
    run.clock = 1767225600;
    const harness::Outcome outcome = harness::run(run);
    // Finding the new TZ is not enough, as the inherited one could stand beside it; so the old
    // value must be gone as well. The line breaks around the searched text make it match a whole
    // line.
    EXPECT_EQ(outcome.out.find("TZ=Europe/Paris"), std::string::npos);
    EXPECT_NE(outcome.out.find("\nTZ=Asia/Tokyo\n"), std::string::npos);
    // The clock of a run reaches the program as a setting too, next to those listed in
    // `environment`.
    EXPECT_NE(outcome.out.find("FAKETIME="), std::string::npos);
    EXPECT_EQ(outcome.out.find("COLLECTION_TAKEN_OUT"), std::string::npos);
    EXPECT_NE(outcome.out.find("\nCOLLECTION_EMPTY=\n"), std::string::npos);
}

// A program's folder with tasks (testing/harness/TASKS.md), in a temporary folder, and a
// stand-in program that greets its answer and always writes Ann to roster.txt.
class Tasks : public ::testing::Test {
protected:
    // `folder` and `program` are built from `top`, and members are initialized in the order they
    // are declared, so `top` has to stay first.
    const std::filesystem::path top =
        std::filesystem::temp_directory_path() / ("replay-tasks-" + std::to_string(getpid()));
    const std::filesystem::path folder = top / "program";
    const std::filesystem::path program = top / "stand-in";
    const std::string heading = "# id\ttitle\thint\tfile\tfind\tchecks\n";
    const std::string greet_row =
        "greet\tMake it greet.\tThe greeting is one line.\tmain.cpp\t"
        "greet();\tgreet.session\n";
    // The last field lists two checks parted by a space, and they are played in that order. The
    // text in the field before it, int main, has to occur in the main.cpp that SetUp writes.
    const std::string roster_row =
        "write-bob\tMake it write Bob to the roster.\tThe roster is "
        "written last.\tmain.cpp\tint main\tnamed.session roster.session\n";

    // Lays out two tasks that the tool accepts. For the check named.session, named.given holds
    // what is put in the folder before the run and named.files what must be there after it.
    void SetUp() override
    {
        std::filesystem::remove_all(top);
        write("program/main.cpp", "int main() { greet(); }\n");
        write("program/tasks.tsv", heading + greet_row + roster_row);
        // Reading a task asks just that its patch exists, so an empty file will do.
        write("program/tasks/greet.patch", "");
        write("program/tasks/write-bob.patch", "");
        write("program/tasks/greet.session",
              "Name?\n\xC2\xAB"
              "Ann\xC2\xBB\nHello Ann\n[exit 0]\n");
        write("program/tasks/named.session",
              "Name?\n\xC2\xAB"
              "Bob\xC2\xBB\nHello Bob\n[exit 0]\n");
        write("program/tasks/named.given/old.txt", "kept\n");
        write("program/tasks/named.files/roster.txt", "Bob\n");
        write("program/tasks/roster.session", "[exit 0]\n");
        // roster.txt is written only if old.txt holds kept, so a roster with Ann in it also proves
        // that the given file was laid out. In the greet check old.txt is absent and the test
        // fails quietly; the closing exit 0 keeps that from becoming the program's status.
        write("stand-in",
              "#!/bin/sh\necho Name?\nread name\necho \"Hello $name\"\n"
              "[ \"$(cat old.txt 2>/dev/null)\" = kept ] && echo Ann > roster.txt\nexit 0\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(top); }

    // Makes the folders on the way and replaces a file that is already there, which lets a test
    // swap tasks.tsv for another. Binary mode keeps the bytes as given.
    void write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories((top / name).parent_path());
        std::ofstream(top / name, std::ios::binary) << text;
    }

    harness::Outcome replay(const std::vector<std::string>& arguments)
    {
        return harness::run(harness::command(REPLAY_PATH, arguments));
    }
};

// Each task done, or its hint, the first of its checks that failed with the answers
// it types, and the first difference there (a file's, once the output matched).
TEST_F(Tasks, CheckTellsEachTaskDoneOrItsFirstDifference)
{
    const harness::Outcome all = replay({"--check", program.string(), folder.string()});
    // The output of named.session matches, Hello Bob included, so the report goes on to the files:
    // roster.txt should hold Bob and holds Ann, which differ from byte 0. roster.session comes
    // later in the row and is not reached.
    EXPECT_EQ(all.out,
              "Task 1: Make it greet.\n"
              "  Done.\n"
              "Task 2: Make it write Bob to the roster.\n"
              "  Not done yet. Hint: The roster is written last.\n"
              "  The check named.session, which types \xC2\xAB"
              "Bob\xC2\xBB:\n"
              "  roster.txt differs at byte 0 (line 1, column 1)\n"
              "    expected: \"\" then \"Bob\\n\"\n"
              "    actual:   \"\" then \"Ann\\n\"\n"
              "Tasks done: 1 of 2.\n");
    EXPECT_EQ(all.end(), "exit 1") << all.err;
    // A task can be picked by its number, counted from 1, or by its id. The total then counts just
    // that task, and the exit is 0 although the other one is not done.
    for (const std::string task : {"1", "greet"}) {
        const harness::Outcome one = replay({"--check", program.string(), folder.string(), task});
        EXPECT_EQ(one.out, "Task 1: Make it greet.\n  Done.\nTasks done: 1 of 1.\n") << task;
        EXPECT_EQ(one.end(), "exit 0") << task;
    }
    // An unknown task exits with 2, apart from the 1 that means a task is not done yet.
    const harness::Outcome none = replay({"--check", program.string(), folder.string(), "3"});
    EXPECT_EQ(none.err, folder.string() + " has no task 3\n");
    EXPECT_EQ(none.end(), "exit 2");
}

TEST_F(Tasks, TheTasksAsJsonCarryTheChecksAndTheirFilesButNoPatch)
{
    const harness::Outcome outcome = replay({"--tasks", folder.string()});
    EXPECT_EQ(outcome.end(), "exit 0") << outcome.err;
    // Fragments rather than the whole document; the first stops just before "text". Checks without
    // a .given or .files folder show {} and not null.
    for (const std::string part :
         {"{\"tasks\": [\n  {\"id\": \"greet\", \"title\": \"Make it greet.\", \"hint\": \"The "
          "greeting is one line.\", \"file\": \"main.cpp\", \"find\": \"greet();\", \"checks\": "
          "[\n    {\"name\": \"greet.session\", \"given\": {}, \"files\": {}, \"transcript\": "
          "{\"name\": \"greet\", \"clock\": null, \"dialogue\": [{\"output_before\": \"Name?\\n\", "
          "\"answer\": \"Ann\\n\"}], \"output_after\": \"Hello Ann\\n\", \"end\": \"exit 0\", ",
          "{\"name\": \"named.session\", \"given\": {\"old.txt\": \"kept\\n\"}, \"files\": "
          "{\"roster.txt\": \"Bob\\n\"}, \"transcript\": {\"name\": \"named\", ",
          "{\"name\": \"roster.session\", \"given\": {}, \"files\": {}, "}) {
        EXPECT_NE(outcome.out.find(part), std::string::npos) << part << "\n" << outcome.out;
    }
    // None of the texts in the fixture contain the word, so finding it anywhere would mean that a
    // patch's name had got into the JSON.
    EXPECT_EQ(outcome.out.find("patch"), std::string::npos);
    // tasks/ holds no transcript of the program as it stands.
    EXPECT_EQ(replay({"--list", folder.string()}).out, "");
}

TEST_F(Tasks, TasksNotAsTheyShouldBeAreRefusedWithTheirLine)
{
    // A row that is right in every field, with its patch written below. Each case spoils one
    // thing, so the reason it gets can come from that rule alone.
    const std::string row = "ok\tA title.\tA hint.\tmain.cpp\tint main\tgreet.session\n";
    write("program/tasks/ok.patch", "");
    const struct {
        std::string tasks;
        std::string reason;
    } cases[] = {
        {"# id\ttitle\n" + row, "tasks.tsv: the first line is not the heading"},
        {heading + "ok\tA title.\tA hint.\tmain.cpp\tgreet.session\n",
         "tasks.tsv, line 2: a row has 5 fields, not the 6 of the heading"},
        {heading + "Greet_1\tA title.\tA hint.\tmain.cpp\tint main\tgreet.session\n",
         "line 2: the id \"Greet_1\" is not lower-case words joined by dashes"},
        {heading + "ok\tA title\tA hint.\tmain.cpp\tint main\tgreet.session\n",
         "line 2: ok: its title and hint are sentences ended by a full stop"},
        {heading + "ok\tA title.\tA hint.\tmain.cpp\tint main\tgone.session\n",
         "line 2: the check gone.session is not a .session file in tasks/"},
        {heading + row + "no-patch\tA title.\tA hint.\tmain.cpp\tint main\tgreet.session\n",
         "line 3: no-patch: its reference change tasks/no-patch.patch is not there"},
        {heading + row + row, "line 3: the id ok is there twice"},
        {heading + "ok\tA title.\tA hint.\tmain.cpp\tabsent text\tgreet.session\n",
         "the task ok: \"absent text\" is not in main.cpp"},
        {heading, "tasks.tsv: it holds no task"},
    };
    for (const auto& c : cases) {
        write("program/tasks.tsv", c.tasks);
        const harness::Outcome outcome = replay({"--tasks", folder.string()});
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << c.reason << ": " << outcome.err;
        EXPECT_EQ(outcome.end(), "exit 2") << c.reason;
    }
}

// Where one text stops before the other, the report says so in words.
TEST(Harness, AFirstDifferenceSaysWhichOutputEndedEarly)
{
    // Hello World!!! is 14 bytes long, so the first difference is at byte 14, counted from 0,
    // which is column 15, counted from 1.
    EXPECT_EQ(harness::first_difference("Hello World!!!\n", "Hello World!!!"),
              "output differs at byte 14 (line 1, column 15)\n"
              "  expected: \"Hello World!!!\" then \"\\n\"\n"
              "  actual:   \"Hello World!!!\" and your program's output ends here");
    // The third argument takes the place of the word output at the start of the report.
    EXPECT_EQ(harness::first_difference("Hi", "Hi there", "dragons.txt"),
              "dragons.txt differs at byte 2 (line 1, column 3)\n"
              "  expected: \"Hi\" and nothing more\n"
              "  actual:   \"Hi\" then \" there\"");
    EXPECT_EQ(harness::first_difference("same", "same"), "");
}

// The stages in other languages ask the transcript player for the same report.
TEST(Replay, TellsTheFirstDifferenceOfTwoFilesAsTheHarnessDoes)
{
    // One run serves all the cases: the two files stay, and the arguments are replaced each time.
    harness::Run run = harness::command(REPLAY_PATH);
    run.files = {{"expected", "Hello World!!!\n"}, {"actual", "Hello World!!!"}};
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        std::string end;
    } cases[] = {
        {{"--difference", "expected", "actual"},
         harness::first_difference("Hello World!!!\n", "Hello World!!!") + "\n",
         "exit 1"},
        {{"--difference", "actual", "expected", "session"},
         harness::first_difference("Hello World!!!", "Hello World!!!\n", "session") + "\n",
         "exit 1"},
        {{"--difference", "expected", "expected"}, "", "exit 0"},
        {{"--difference", "expected", "absent"}, "", "exit 2"},
    };
    for (const auto& c : cases) {
        run.arguments = c.arguments;
        const harness::Outcome outcome = harness::run(run);
        EXPECT_EQ(outcome.out, c.out) << c.arguments.back();
        EXPECT_EQ(outcome.end(), c.end) << c.arguments.back() << ": " << outcome.err;
    }
}

}  // namespace
