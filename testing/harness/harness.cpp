// harness: runs a built program as a player would, and reads back everything it did.
// Each run gets a fresh temporary working folder, the input it is given, and a time limit.
#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#ifndef FAKETIME_LIBRARY
#define FAKETIME_LIBRARY ""
#endif

extern char** environ;

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

// How long a dialogue waits for output that should come before an answer.
constexpr std::chrono::milliseconds prompt_wait{3'000};
// How long a program writes nothing before an answer typed when it is quiet.
constexpr std::chrono::milliseconds quiet{150};

// Reads errno, so it has to be called straight after the call that failed, before anything else
// can change it.
void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

std::filesystem::path make_folder()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "collection-run-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, in place, and makes a folder that only its
    // owner may enter. That is why an unprivileged run needs the two functions for nobody below.
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("mkdtemp");
    }
    return pattern;
}

void write_file(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file << content;
    // Catches a failed open too, as when the name lies in a subfolder that does not exist: no
    // folders are made here.
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The ordinary user that unprivileged runs use when the tests run as root.
constexpr uid_t nobody = 65534;

// Only root can change to another user. When the tests already run as an ordinary user, file
// permissions hold anyway and nothing has to change.
bool drops_privileges(const Run& request) { return request.unprivileged && geteuid() == 0; }

// An unprivileged run cannot rely on reaching the build folder (it may lie below
// root's home), so it runs a copy of the program kept in a folder of its own.
std::filesystem::path copy_for_nobody(const std::filesystem::path& program)
{
    const std::filesystem::path folder = make_folder();
    std::filesystem::path copy = folder / program.filename();
    std::filesystem::copy_file(program, copy);
    // Sets the folder to 0755 in place of the owner-only rights it was made with. The folder and
    // the copy still belong to root, so nobody reaches the program through the rights of others.
    std::filesystem::permissions(
        folder,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
            std::filesystem::perms::others_exec);
    return copy;
}

void give_to_nobody(const std::filesystem::path& folder)
{
    if (chown(folder.c_str(), nobody, nobody) != 0) {
        fail("chown");
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // lchown changes a symbolic link itself, where chown would change the file it points to,
        // perhaps outside the folder.
        if (lchown(entry.path().c_str(), nobody, nobody) != 0) {
            fail("chown");
        }
    }
}

// Gives back write permission everywhere below the folder, then removes it.
void remove_folder(const std::filesystem::path& folder)
{
    // Errors of the changes and of the removal are put aside here, because this also runs while
    // another exception is being handled, and that one should reach the test.
    std::error_code ignored;
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        // Setting permissions follows a link, so without this test a link left by the program
        // would change a file elsewhere.
        if (!entry.is_symlink()) {
            std::filesystem::permissions(entry.path(),
                                         std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add,
                                         ignored);
        }
    }
    std::filesystem::remove_all(folder, ignored);
}

std::map<std::string, std::string> files_left(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ignored;
    // The test or the program may have taken rights away from the folder, and it must be listed
    // and read before it is removed.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        // Only files directly in the folder are kept, by name. is_regular_file() follows links, so
        // links have to be ruled out separately.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[entry.path().filename().string()] = read_file(entry.path());
        }
    }
    return files;
}

}  // namespace

std::string faketime_library() { return FAKETIME_LIBRARY; }

std::vector<std::string> frozen_clock(std::time_t second)
{
    // Every call of time() in the program gives this second; timers still run.
    char stamp[32];
    std::tm utc{};
    gmtime_r(&second, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    // The stamp is written in UTC and libfaketime reads it as local time, so TZ=UTC0 belongs with
    // it. Second 1767225600 becomes "2026-01-01 00:00:00"; in another time zone the program would
    // see a different second.
    return {std::string("LD_PRELOAD=") + FAKETIME_LIBRARY,
            std::string("FAKETIME=") + stamp,
            "FAKETIME_DONT_FAKE_MONOTONIC=1",
            "TZ=UTC0"};
}

namespace {

// Applies one change of a run's environment: NAME=VALUE puts the setting in
// place of any earlier one of NAME (a program sees only the first of two
// settings of one name); NAME alone takes NAME out.
void change_variable(std::vector<std::string>& settings, const std::string& change)
{
    const std::size_t equals = change.find('=');
    // The equals sign is part of what is searched for, so that TZ does not match TZDIR=... Both
    // "TZ=UTC0" and a bare "TZ" give the name "TZ=".
    const std::string name = change.substr(0, equals) + "=";
    auto earlier = std::find_if(settings.begin(), settings.end(), [&](const std::string& s) {
        return s.starts_with(name);
    });
    if (equals == std::string::npos) {
        if (earlier != settings.end()) {
            settings.erase(earlier);
        }
    } else if (earlier == settings.end()) {
        settings.push_back(change);
    } else {
        *earlier = change;
    }
}

std::vector<std::string> child_environment(const Run& request)
{
    std::vector<std::string> settings;
    for (char** setting = environ; *setting != nullptr; ++setting) {
        settings.emplace_back(*setting);
    }
    if (request.clock) {
        for (const std::string& setting : frozen_clock(*request.clock)) {
            change_variable(settings, setting);
        }
        // A sanitizer build wants its runtime loaded first; the preloaded clock comes first.
        const std::string asan = "ASAN_OPTIONS=";
        // Options already set are kept: the new one is joined to them with a colon, as the
        // sanitizer's list is written.
        auto options = std::find_if(settings.begin(), settings.end(), [&](const std::string& s) {
            return s.starts_with(asan);
        });
        if (options == settings.end()) {
            settings.push_back(asan + "verify_asan_link_order=0");
        } else {
            *options += ":verify_asan_link_order=0";
        }
    }
    // The run's own settings come last and so win over both the inherited ones and the clock's. An
    // ASAN_OPTIONS given here replaces the whole list made above.
    for (const std::string& change : request.environment) {
        change_variable(settings, change);
    }
    return settings;
}

// The child's side of the fork, which never returns. Whatever fails before or at the exec ends in
// _exit(127), which skips the exit handlers and stream buffers copied from the test process; the
// test then sees "exit 127".
[[noreturn]] void start_child(const Run& request, const std::filesystem::path& executable,
                              const std::filesystem::path& folder, int input, int output,
                              int errors)
{
    std::vector<std::string> settings = child_environment(request);
    // These pointers lead into the strings of settings, program and arguments, so none of those
    // may change or go away before the exec. The arguments are copied because exec takes pointers
    // to non-const characters.
    std::vector<char*> env;
    for (std::string& setting : settings) {
        env.push_back(setting.data());
    }
    env.push_back(nullptr);
    std::string program = executable.string();
    std::vector<std::string> arguments = request.arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // The test process ignores SIGPIPE, and an ignored signal stays ignored across an exec. The
    // default is put back so that the program meets a closed pipe as it would when started from a
    // shell.
    std::signal(SIGPIPE, SIG_DFL);
    // The order matters: after setuid the process is no longer root and could change neither its
    // groups nor its group id. If a step fails the program is not run at all, rather than run as
    // root.
    if (drops_privileges(request) &&
        (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
        _exit(127);
    }
    // The folder is entered as the new user, who owns it by now. dup2 makes copies without the
    // close-on-exec flag, so 0, 1 and 2 stay open while the pipes' original descriptors close.
    if (chdir(folder.c_str()) != 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
        dup2(errors, 2) < 0) {
        _exit(127);
    }
    // Descriptors the test process opened without close-on-exec would be inherited. A pipe end
    // held by the program by accident could keep another reader from seeing the end of its input.
    for (int fd = 3; fd < 256; ++fd) {
        close(fd);
    }
    // A name without a slash is looked up in PATH. The call returns only when it fails.
    execvpe(program.c_str(), argv.data(), env.data());
    _exit(127);
}

// Comes back in the parent only. The parent still holds its own copies of the three descriptors
// and has to close them, and has to wait for the child.
pid_t start_process(const Run& request, const std::filesystem::path& executable,
                    const std::filesystem::path& folder, int input, int output, int errors)
{
    const pid_t child = fork();
    if (child < 0) {
        fail("fork");
    }
    if (child == 0) {
        start_child(request, executable, folder, input, output, errors);
    }
    return child;
}

// Lets one loop serve three pipes without hanging on one of them. Only the parent's ends are
// changed; the program's ends stay ordinary blocking ones.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// True while more may come; false once the pipe is closed.
bool drain(int fd, std::string& into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return false;
        } else {
            // Nothing more to read for now, or an interrupted read: the caller polls again. Any
            // other error counts as closed, so the loop cannot go on over a broken pipe.
            return errno == EAGAIN || errno == EINTR;
        }
    }
}

std::string signal_name(int number)
{
    // Gives "ABRT" for SIGABRT, without the prefix, and null for a number it has no name for,
    // which is then shown as the number.
    const char* abbreviation = sigabbrev_np(number);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation : std::to_string(number);
}

std::string visible(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        switch (c) {
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\t':
            shown += "\\t";
            break;
        case '"':
            shown += "\\\"";
            break;
        case '\\':
            shown += "\\\\";
            break;
        default:
            // The cast matters where char is signed: the bytes of an accented letter would be
            // negative and count as control characters. With it they pass through unchanged, while
            // byte 7 is shown as \x07.
            if (static_cast<unsigned char>(c) < 32) {
                char code[8];
                std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
                shown += code;
            } else {
                shown += c;
            }
        }
    }
    return '"' + shown + '"';
}

// Runs the program; the dialogue, if any, steers what is written to its input.
class Session {
public:
    explicit Session(const Run& request)
        : request_(request),
          // A path is taken from the folder the tests run in, not from the run's own.
          program_(request.program.find('/') == std::string::npos
                       ? std::filesystem::path(request.program)
                       : std::filesystem::absolute(request.program))
    {
        if (request.dialogue.empty()) {
            to_send_ = request.input;
        } else {
            for (const Exchange& exchange : request.dialogue) {
                // Each entry holds all the output from the start, not just its own part: "Name? "
                // and "Age? " become "Name? " and "Name? Age? ". This lets it be compared directly
                // with everything the program has written.
                expected_so_far_.push_back(
                    (expected_so_far_.empty() ? "" : expected_so_far_.back()) +
                    exchange.output_before);
            }
        }
    }

    Outcome play()
    {
        const std::filesystem::path folder = make_folder();
        std::filesystem::path executable = program_;
        try {
            for (const auto& [name, content] : request_.files) {
                write_file(folder / name, content);
            }
            if (drops_privileges(request_)) {
                give_to_nobody(folder);
                executable = copy_for_nobody(executable);
            }
            // Comes after the change of owner, so the test has the last word on the folder's
            // permissions. Whatever it creates here belongs to the user running the tests.
            if (request_.prepare) {
                request_.prepare(folder);
            }
            run_in(executable, folder);
        } catch (...) {
            clean_up(executable, folder);
            throw;
        }
        // The files must be read before the clean-up removes them.
        outcome_.files = files_left(folder);
        clean_up(executable, folder);
        return outcome_;
    }

private:
    void clean_up(const std::filesystem::path& executable, const std::filesystem::path& folder)
    {
        remove_folder(folder);
        // The two paths differ only when a copy was made for nobody, and the copy's parent is then
        // a temporary folder. Without this test the folder holding the built program itself would
        // be deleted.
        if (executable != program_) {
            remove_folder(executable.parent_path());
        }
    }

    void run_in(const std::filesystem::path& executable, const std::filesystem::path& folder)
    {
        int input[2], output[2], errors[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 ||
            pipe2(errors, O_CLOEXEC) != 0) {
            fail("pipe");
        }
        // Writing to a program that has stopped reading would otherwise kill the test process. Now
        // write() fails instead, and send_or_close() takes that as the end of the input.
        std::signal(SIGPIPE, SIG_IGN);
        const pid_t child =
            start_process(request_, executable, folder, input[0], output[1], errors[1]);
        // The program's ends must be closed here. While the parent itself held a writing end, the
        // output would never reach its end and the run would last until its time limit.
        close(input[0]);
        close(output[1]);
        close(errors[1]);
        input_ = input[1];
        set_nonblocking(input_);
        set_nonblocking(output[0]);
        set_nonblocking(errors[0]);

        exchange_until_closed(output[0], errors[0]);
        close(output[0]);
        close(errors[0]);
        close_input();
        collect(child);
    }

    void exchange_until_closed(int output, int errors)
    {
        const Clock::time_point deadline = Clock::now() + request_.time_limit;
        Clock::time_point last_progress = Clock::now();
        bool output_open = true;
        bool errors_open = true;
        // Input given all at once starts off before the loop; if there is nothing to send at all,
        // the pipe is closed right away. Answers of a dialogue start in advance_dialogue().
        if (request_.dialogue.empty()) {
            send_or_close();
        }
        // Lasts until both pipes are closed, not until the process ends, so that output still
        // waiting in them is read.
        while (output_open || errors_open) {
            advance_dialogue();
            if (!outcome_.dialogue_fault.empty()) {
                return;
            }
            const Clock::time_point now = Clock::now();
            if (now >= deadline) {
                outcome_.timed_out = true;
                return;
            }
            // Only new standard output counts as progress; text on standard error does not restart
            // the wait.
            if (waiting_for_output() && now - last_progress > prompt_wait) {
                const std::string& expected = expected_so_far_[next_answer_];
                outcome_.dialogue_fault =
                    "before the answer " + visible(request_.dialogue[next_answer_].answer) +
                    " the program wrote only\n  " + visible(outcome_.out) +
                    "\nand then waited; the transcript expects\n  " + visible(expected) +
                    "\n(a prompt not flushed before the read, or missing output)";
                return;
            }
            // poll skips an entry whose descriptor is negative and leaves its revents at 0. The
            // input is watched only while something waits to be sent: a pipe with room is always
            // ready, and the loop would spin.
            pollfd watched[3] = {{output_open ? output : -1, POLLIN, 0},
                                 {errors_open ? errors : -1, POLLIN, 0},
                                 {to_send_.empty() ? -1 : input_, POLLOUT, 0}};
            // Wakes after 50 ms even when nothing happens, so that the time limit and the two
            // waits are still checked.
            poll(watched, 3, 50);
            const std::size_t before = outcome_.out.size();
            // Any event counts, not just POLLIN: a closed pipe may report only a hang-up, and
            // drain() must run to find the end.
            if (watched[0].revents != 0) {
                output_open = drain(output, outcome_.out);
            }
            if (watched[1].revents != 0) {
                errors_open = drain(errors, outcome_.err);
            }
            if (watched[2].revents != 0) {
                send_or_close();
            }
            if (outcome_.out.size() != before) {
                last_progress = Clock::now();
            } else if (output_open && input_ >= 0 && quiet_answers_to_come() &&
                       Clock::now() - last_progress > quiet) {
                // The length of answered_after is also the count of answers sent. After this push
                // it is 1 for the first answer, hence the index one lower below.
                outcome_.answered_after.push_back(outcome_.out.size());
                to_send_ += request_.answers_when_quiet[outcome_.answered_after.size() - 1] + "\n";
                send_or_close();
                last_progress = Clock::now();  // the next answer waits for quiet again
            }
        }
    }

    bool waiting_for_output() const { return next_answer_ < expected_so_far_.size(); }
    bool quiet_answers_to_come() const
    {
        return outcome_.answered_after.size() < request_.answers_when_quiet.size();
    }

    // Sends the next answer once the output before it has appeared.
    void advance_dialogue()
    {
        while (waiting_for_output()) {
            const std::string& expected = expected_so_far_[next_answer_];
            // Compares as much as both texts have, so a wrong character is reported at once
            // instead of after a wait. With "Name? " expected and "Na" written, the two bytes
            // agree and the loop waits for more.
            const std::size_t compared = std::min(expected.size(), outcome_.out.size());
            if (outcome_.out.compare(0, compared, expected, 0, compared) != 0) {
                outcome_.dialogue_fault = first_difference(expected, outcome_.out);
                return;
            }
            if (outcome_.out.size() < expected.size()) {
                return;
            }
            to_send_ += request_.dialogue[next_answer_].answer;
            // Counted before sending, because send_or_close() closes the input when no answer is
            // left. After the last answer the program thus meets the end of its input.
            ++next_answer_;
            send_or_close();
        }
    }

    void send_or_close()
    {
        while (!to_send_.empty() && input_ >= 0) {
            const ssize_t sent = write(input_, to_send_.data(), to_send_.size());
            if (sent > 0) {
                // A pipe may take only part of the text. The rest stays here and goes out when
                // poll reports room again.
                to_send_.erase(0, static_cast<std::size_t>(sent));
            } else if (errno == EAGAIN || errno == EINTR) {
                return;
            } else {
                close_input();  // the program no longer reads
                to_send_.clear();
            }
        }
        if (to_send_.empty() && !waiting_for_output() && !quiet_answers_to_come()) {
            close_input();
        }
    }

    void close_input()
    {
        if (input_ >= 0) {
            close(input_);
            // Marks the input as closed. This method is called from several places, and a second
            // close() could hit a descriptor that has since been given the same number.
            input_ = -1;
        }
    }

    void collect(pid_t child)
    {
        // A run given up early leaves a program that may go on working or waiting, so it is
        // killed; the loop below still collects it.
        if (outcome_.timed_out || !outcome_.dialogue_fault.empty()) {
            kill(child, SIGKILL);
        }
        const Clock::time_point deadline = Clock::now() + request_.time_limit;
        int status = 0;
        // A program can close its outputs and keep running, so the wait must not block. It gets a
        // further time limit, counted from here, and the loop goes on after the kill until the
        // process has been collected.
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                outcome_.timed_out = true;
                kill(child, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The end of a program stopped for time is the harness's doing, so neither a status nor a
        // signal is recorded.
        if (outcome_.timed_out) {
            return;
        }
        if (WIFEXITED(status)) {
            outcome_.exit_status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            outcome_.signal = WTERMSIG(status);
        }
    }

    // Only a reference: the request must outlive the session. That is why run() keeps its changed
    // copy in a variable until play() has returned.
    const Run& request_;
    const std::filesystem::path program_;
    Outcome outcome_;
    std::string to_send_;
    std::vector<std::string> expected_so_far_;  // output expected before each answer
    std::size_t next_answer_ = 0;
    int input_ = -1;
};

}  // namespace

std::string Outcome::end() const
{
    if (timed_out) {
        return "timed out";
    }
    if (signal) {
        return "signal " + signal_name(*signal);
    }
    return exit_status ? "exit " + std::to_string(*exit_status) : "no end";
}

namespace {

struct ProgramUnderTest {
    std::string program;
    std::filesystem::path folder;
};

ProgramUnderTest& program_under_test()
{
    // Made at the first call, so it exists even when it is set while other static objects are
    // still being built.
    static ProgramUnderTest known;
    return known;
}

}  // namespace

// Has to come before any run that names no program and before play_transcript(), which also looks
// for its files in this folder.
void set_program_under_test(const std::string& program, const std::filesystem::path& folder)
{
    program_under_test() = {program, folder};
}

Outcome run(const Run& request)
{
    if (!request.program.empty()) {
        return Session(request).play();
    }
    if (program_under_test().program.empty()) {
        throw std::logic_error("the run names no program, and no program is under test");
    }
    Run with_program = request;
    with_program.program = program_under_test().program;
    return Session(with_program).play();
}

// Only starts the process: the input, dialogue, files and time limit of the request are not used,
// and waiting is up to the caller. The child enters the folder first, so a relative path with a
// slash is looked up from there.
pid_t start(const Run& request, const std::filesystem::path& folder, int input, int output,
            int errors)
{
    return start_process(request, request.program, folder, input, output, errors);
}

Run command(const std::string& program, const std::vector<std::string>& arguments)
{
    Run request;
    request.program = program;
    request.arguments = arguments;
    return request;
}

Outcome play(const std::string& typed, std::optional<std::time_t> clock)
{
    Run request;
    request.input = typed;
    request.clock = clock;
    return run(request);
}

std::time_t first_second_where(const std::function<bool(std::time_t second)>& suits)
{
    const std::time_t first = 1767225600;  // 2026-01-01 00:00:00 UTC
    // Seconds are tried in order, so a test whose condition depends on the second alone gets the
    // same one in every run.
    for (std::time_t second = first; second < first + 1'000'000; ++second) {
        if (suits(second)) {
            return second;
        }
    }
    throw std::runtime_error("no second of the million searched gives the draws the test needs");
}

std::vector<int> draws_after_seed(std::time_t second, int count)
{
    // Reseeds the generator of the test process itself. The values match the program's only if it
    // uses the same C library, seeds once with that second and draws nothing in between.
    std::srand(static_cast<unsigned>(second));
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(std::rand());
    }
    return values;
}

std::vector<int> values_after_seed(std::time_t second, int count, int lowest, int highest)
{
    std::vector<int> values = draws_after_seed(second, count);
    for (int& value : values) {
        // Matches a program that works out rand() % 3 + 1 for the range 1 to 3: a draw of 7 gives
        // 2. The lowest value must not be above the highest.
        value = value % (highest - lowest + 1) + lowest;
    }
    return values;
}

std::string first_difference(const std::string& expected, const std::string& actual,
                             const std::string& what)
{
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    if (at == expected.size() && at == actual.size()) {
        return "";
    }
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (expected[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    // Starts at most 60 bytes back; the test keeps the unsigned subtraction from wrapping near the
    // beginning.
    const std::size_t from = at > 60 ? at - 60 : 0;
    // What follows the common part, or, where a text stops there, that it stops.
    const auto after = [at](const std::string& text, const std::string& at_its_end) {
        return at == text.size() ? at_its_end : " then " + visible(text.substr(at, 40));
    };
    std::ostringstream report;
    report << what << " differs at byte " << at << " (line " << line << ", column "
           << at - line_start + 1 << ")\n"
           << "  expected: " << visible(expected.substr(from, at - from))
           << after(expected, " and nothing more") << "\n"
           << "  actual:   " << visible(actual.substr(from, at - from))
           << after(actual, " and your program's " + what + " ends here");
    return report.str();
}

std::pair<Outcome, std::string> play_with_files(const std::string& program,
                                                const Transcript& transcript,
                                                const std::map<std::string, std::string>& files)
{
    Run request;
    request.program = program;
    request.files = files;
    request.dialogue = transcript.dialogue;
    request.clock = transcript.clock;
    Outcome outcome = run(request);
    // The program was killed in this case, so its output and its end say nothing further and are
    // not compared.
    if (!outcome.dialogue_fault.empty()) {
        return {outcome, outcome.dialogue_fault};
    }
    std::string expected;
    for (const Exchange& exchange : transcript.dialogue) {
        expected += exchange.output_before;
    }
    expected += transcript.output_after;
    // The dialogue checked the output only as far as the last answer needed it. This compares all
    // of it, so missing or surplus text after that answer is found too.
    std::string fault = first_difference(expected, outcome.out);
    // A transcript without an end accepts any end.
    if (transcript.end && outcome.end() != *transcript.end) {
        fault += (fault.empty() ? "" : "\n") + std::string("expected the program to end with [") +
                 *transcript.end + "], it ended with [" + outcome.end() + "]";
    }
    // Standard error is shown to help explain a fault but is never one by itself; a test that
    // cares reads it from the outcome.
    if (!fault.empty() && !outcome.err.empty()) {
        fault += "\nstandard error: " + visible(outcome.err);
    }
    return {outcome, fault};
}

std::string replay(const std::string& program, const Transcript& transcript)
{
    return play_with_files(program, transcript, {}).second;
}

Outcome play_transcript(const std::filesystem::path& file)
{
    const std::vector<Transcript> transcripts =
        transcripts_in_file(program_under_test().folder / file);
    if (transcripts.size() != 1) {
        throw std::runtime_error(file.string() + " holds " + std::to_string(transcripts.size()) +
                                 " transcripts, not one");
    }
    auto [outcome, fault] = play_with_files(program_under_test().program, transcripts[0], {});
    // Throws rather than returns the fault, so a test that looks at only one part of the outcome
    // still fails when the dialogue went differently.
    if (!fault.empty()) {
        throw std::runtime_error(file.string() + " did not go as written: " + fault);
    }
    return outcome;
}

// Binary mode keeps line breaks as they are. A file that cannot be opened gives an empty text,
// just as an empty file does.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace harness
