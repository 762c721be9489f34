// running: one program started and waited for, on POSIX systems and on Windows.
#include "running.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "ending_words.h"

namespace launcher {

namespace {

// The programs whose abnormal end is their lesson, as the catalogue says.
bool aborts_by_design(const Program& program) { return program.has("aborts"); }

#ifndef _WIN32
// What a child that could not become the program reports to the launcher.
struct Failure {
    enum Step : int { chdir, exec } step;
    int error;
};
#endif

#ifdef _WIN32
// abort() ends a Windows program with status 3.
bool is_abort(const Ending& ending) { return ending.status == 3; }
#else
bool is_abort(const Ending& ending) { return ending.by_signal && ending.status == SIGABRT; }
#endif

std::string signal_name(int number)
{
    switch (number) {
    case SIGINT:
        return "SIGINT";
    case SIGABRT:
        return "SIGABRT";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "signal " + std::to_string(number);
    }
}

// What an ending means for a learner (endings.tsv): for a signal's name, "aborts" or
// "other", the words that follow the program's name.
std::string words_for(const std::string& ending)
{
    for (const EndingWords& entry : ending_words) {
        if (ending == entry.ending) {
            return entry.words;
        }
    }
    return words_for("other");  // (which the build makes sure endings.tsv has)
}

#ifdef _WIN32
// The signal that stands for the exception a Windows program crashed with, "" for another.
std::string signal_of_crash(unsigned code)
{
    switch (code) {
    case 0xC0000005U:  // an access violation
    case 0xC00000FDU:  // a stack overflow
        return "SIGSEGV";
    case 0xC0000094U:  // an integer division by zero
    case 0xC0000095U:  // an integer overflow
        return "SIGFPE";
    case 0xC000001DU:  // an illegal instruction
        return "SIGILL";
    default:
        return "";
    }
}
#endif

}  // namespace

std::string ending_in_words(const Program& program, const Ending& ending)
{
    const std::string& name = program.name;
    if (is_abort(ending) && aborts_by_design(program)) {
        const std::string status = ending.by_signal ? signal_name(ending.status)
                                                    : "status " + std::to_string(ending.status);
        return name + " " + words_for("aborts") + " (" + status + ").";
    }
    if (ending.by_signal) {
        return name + " " + words_for(signal_name(ending.status)) + " (" +
               signal_name(ending.status) + ").";
    }
#ifdef _WIN32
    // Ctrl+C ends a console program with STATUS_CONTROL_C_EXIT; under wine, with status 0.
    if (static_cast<unsigned>(ending.status) == 0xC000013AU) {
        return name + " was stopped with Ctrl+C (status 0xC000013A).";
    }
    if (ending.interrupted && ending.status == 0) {
        return name + " was stopped with Ctrl+C (status 0).";
    }
    // A Windows program that crashes ends with the code of the exception that stopped it,
    // 0xC0000005 for memory that is not its own: told as the signal it stands for.
    if (ending.status < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(ending.status));
        const std::string signal = signal_of_crash(static_cast<unsigned>(ending.status));
        return name + " " + (signal.empty() ? std::string("crashed") : words_for(signal)) +
               " (status " + code + ").";
    }
#endif
    const std::string status = "(status " + std::to_string(ending.status) + ")";
    if (ending.status == 0) {
        return name + " ended normally " + status + ".";
    }
    // The statuses that a program gives a meaning of its own.
    if (const auto meaning = program.statuses.find(ending.status);
        meaning != program.statuses.end()) {
        return name + " " + meaning->second + " " + status + ".";
    }
    // Every console program ends with status 1 when its input ends before an answer.
    if (program.kind != "window" && ending.status == 1) {
        return name + " stopped because the input ended " + status + ".";
    }
    return name + " ended with an error " + status + ".";
}

int status_of(const Ending& ending)
{
    return ending.by_signal ? 128 + ending.status : ending.status;
}

#ifdef _WIN32

namespace {

// Whether Ctrl+C or Ctrl+Break came while the program ran.
std::atomic<bool> interrupted{false};
// Until when (GetTickCount64) Ctrl+C stops the program, not the launcher: while it runs,
// and a moment after, for the launcher's own Ctrl+C may come after the program has ended.
std::atomic<ULONGLONG> shielded_until{0};
constexpr ULONGLONG moment_after = 500;

// The launcher's answer to Ctrl+C: noted while a program runs, so that the launcher goes
// on; at a list, the usual end of the launcher.
BOOL WINAPI note_interrupt(DWORD event)
{
    if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) &&
        GetTickCount64() <= shielded_until) {
        interrupted = true;
        return TRUE;
    }
    return FALSE;
}

// The Enter that the launcher types into the console itself, told apart from a typed one
// by its scan code of 0.
INPUT_RECORD enter_key(bool down)
{
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    record.Event.KeyEvent.uChar.UnicodeChar = L'\r';
    return record;
}

bool is_own_enter(const INPUT_RECORD& record)
{
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    return record.EventType == KEY_EVENT && key.wVirtualKeyCode == VK_RETURN &&
           key.wVirtualScanCode == 0 && key.uChar.UnicodeChar == L'\r';
}

// A program that ends while it waits for a line can leave its read of the console behind
// under wine: that read takes the next line typed, and the launcher's own reads after it
// never get an answer. An Enter typed into the console ends such a read; when no read takes
// it, the launcher takes it back out again, and keeps what was typed ahead.
void end_a_read_left_behind()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) {
        return;  // the input is not a console
    }
    const INPUT_RECORD enter[] = {enter_key(true), enter_key(false)};
    DWORD count = 0;
    if (!WriteConsoleInputW(input, enter, 2, &count) ||
        !GetNumberOfConsoleInputEvents(input, &count) || count == 0) {
        return;
    }
    std::vector<INPUT_RECORD> waiting(count);
    if (!ReadConsoleInputW(input, waiting.data(), count, &count)) {
        return;
    }
    waiting.resize(count);
    std::erase_if(waiting, is_own_enter);
    if (!waiting.empty()) {
        WriteConsoleInputW(input, waiting.data(), static_cast<DWORD>(waiting.size()), &count);
    }
}

}  // namespace

Ending run(const std::filesystem::path& executable, const std::filesystem::path& folder,
           const std::vector<std::string>& arguments)
{
    // Ctrl+C goes to every program of the console: the launcher notes it and goes on.
    static const bool handler_set = SetConsoleCtrlHandler(note_interrupt, TRUE) != FALSE;
    (void)handler_set;
    std::wstring command_line = L"\"" + executable.wstring() + L"\"";
    for (const std::string& argument : arguments) {
        command_line += L" \"" + std::filesystem::path(argument).wstring() + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(executable.c_str(),
                        command_line.data(),
                        nullptr,
                        nullptr,
                        TRUE,
                        0,
                        nullptr,
                        folder.c_str(),
                        &startup,
                        &process)) {
        const DWORD error = GetLastError();
        throw std::runtime_error(executable.string() + " could not be run (" +
                                 std::system_category().message(static_cast<int>(error)) + ")");
    }
    interrupted = false;
    shielded_until = ~ULONGLONG{0};
    WaitForSingleObject(process.hProcess, INFINITE);
    shielded_until = GetTickCount64() + moment_after;
    end_a_read_left_behind();
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {false, static_cast<int>(status), interrupted};
}

#else

Ending run(const std::filesystem::path& executable, const std::filesystem::path& folder,
           const std::vector<std::string>& arguments)
{
    // A pipe that closes when the program starts: a child that cannot start writes the
    // step that failed and its errno into it instead.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::generic_category().message(errno));
    }
    // The launcher ignores Ctrl+C while the program runs, as a shell does; the
    // program gets back the usual handling before it starts.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_interrupt {};
    struct sigaction old_quit {};
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);

    const std::string path = executable.string();
    const std::string name = executable.filename().string();
    std::vector<char*> argv{const_cast<char*>(name.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &old_interrupt, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        close(report[0]);
        Failure failure{Failure::chdir, 0};
        if (chdir(folder.c_str()) == 0) {
            execv(path.c_str(), argv.data());
            failure.step = Failure::exec;
        }
        failure.error = errno;
        (void)!write(report[1], &failure, sizeof failure);
        _exit(127);
    }
    const int fork_error = errno;
    close(report[1]);
    Failure failure{};
    ssize_t got = 0;
    while (child > 0 && (got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (child < 0) {
        throw std::runtime_error(std::generic_category().message(fork_error));
    }
    if (got == static_cast<ssize_t>(sizeof failure)) {
        const std::string reason = std::generic_category().message(failure.error);
        throw std::runtime_error(failure.step == Failure::chdir
                                     ? "its folder " + folder.string() + " could not be entered (" +
                                           reason + ")"
                                     : path + " could not be run (" + reason + ")");
    }
    if (WIFSIGNALED(status)) {
        return {true, WTERMSIG(status)};
    }
    return {false, WEXITSTATUS(status)};
}

#endif

}  // namespace launcher
