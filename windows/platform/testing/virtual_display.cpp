// virtual_display: Xvfb, a program under it, and an Xlib connection that
// closes windows and sends keys as a user would.
#include "virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs Xvfb and a program as child processes, then watches and drives the program's windows over
// one Xlib connection. VirtualDisplay starts the server, learns the display name from a pipe and
// connects; its other methods share that connection, and the window id from wait_for_window is
// what area_of, close_window and press_key take. RunningProgram holds the child's process id and
// exit status, with its error output going to a temporary file. Both fork and then exec through
// the same helpers, and their destructors end the child and reap it.
extern char** environ;

namespace window_testing {
namespace {

Display* x_display(void* connection) { return static_cast<Display*>(connection); }

// The process id separates concurrent runs and the counter separates calls within one run, as in
// "errors-4711-1". Only a name is made, not the file.
std::string temporary_path(const std::string& stem)
{
    static int count = 0;
    return (std::filesystem::temp_directory_path() /
            (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++count)))
        .string();
}

// This process's environment with the changes applied.
std::vector<std::string> environment_with(const std::vector<std::string>& changes)
{
    std::vector<std::string> settings;
    for (char** setting = environ; *setting != nullptr; ++setting) {
        settings.emplace_back(*setting);
    }
    for (const std::string& change : changes) {
        // The name keeps its '=', so changing "DISPLAY=" leaves a setting such as "DISPLAY_X=1"
        // alone. Each change needs an '=': without one the name is empty and matches every
        // setting.
        const std::string name = change.substr(0, change.find('=') + 1);
        std::erase_if(settings, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        // "DISPLAY=:5" is longer than its name and replaces the old value; a bare "DISPLAY=" only
        // removes the setting.
        if (change.size() > name.size()) {
            settings.push_back(change);
        }
    }
    return settings;
}

[[noreturn]] void exec_with(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& settings)
{
    // exec wants writable char pointers, so these copies own the text that argv and envp point
    // into.
    std::vector<std::string> args = arguments;
    std::vector<std::string> env = settings;
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    for (std::string& setting : env) {
        envp.push_back(setting.data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent; 127 is the shell's status for a command not found.
    _exit(127);
}

// If the file cannot be opened, fd stays as it was.
void redirect(int fd, const std::string& path)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file >= 0) {
        dup2(file, fd);
        close(file);
    }
}

// Runs a command to its end; true when it exited with 0.
bool run_command(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment)
{
    const pid_t child = fork();
    if (child == 0) {
        redirect(STDOUT_FILENO, "/dev/null");
        exec_with(arguments, environment_with(environment));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string title_of(Display* display, Window window)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace

// Pixels are three bytes each, row by row, red first. At width 640, pixel (2, 1) starts at (640 +
// 2) * 3 = 1926, and bytes 12 34 56 (hex) give 0x123456. x and y must lie inside the picture.
std::uint32_t Screenshot::at(int x, int y) const
{
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
}

VirtualDisplay::VirtualDisplay(const std::string& screen)
{
    int number_pipe[2];
    if (pipe(number_pipe) != 0) {
        throw std::runtime_error("no pipe for the display number");
    }
    server_ = fork();
    if (server_ == 0) {
        close(number_pipe[0]);
        redirect(STDOUT_FILENO, "/dev/null");
        redirect(STDERR_FILENO, "/dev/null");
        exec_with({"Xvfb",
                   "-displayfd",
                   std::to_string(number_pipe[1]),
                   "-screen",
                   "0",
                   screen,
                   "-nolisten",
                   "tcp"},
                  environment_with({}));
    }
    // The parent must drop its write end, or the read below would never see end of file if Xvfb
    // exits without writing a number.
    close(number_pipe[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(number_pipe[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(number_pipe[0]);
    // Empty means the pipe closed before any digit came, for instance because Xvfb could not be
    // executed.
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + number;
    connection_ = XOpenDisplay(name_.c_str());
    if (connection_ == nullptr) {
        throw std::runtime_error("cannot connect to Xvfb on " + name_);
    }
}

VirtualDisplay::~VirtualDisplay()
{
    // The connection closes while the server still runs; Xlib's default reaction to a lost server
    // is to exit the whole process.
    if (connection_ != nullptr) {
        XCloseDisplay(x_display(connection_));
    }
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

// Looks every 50 ms for a viewable window, directly under the root, whose title matches exactly.
// Returns 0 when the limit passes, and a limit of zero never looks at all.
unsigned long VirtualDisplay::wait_for_window(const std::string& title,
                                              std::chrono::milliseconds limit)
{
    Display* display = x_display(connection_);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) !=
            0) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && title_of(display, children[i]) == title) {
                    found = children[i];
                }
            }
            XFree(children);
        }
        if (found != 0) {
            return found;
        }
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

Area VirtualDisplay::area_of(unsigned long window)
{
    Display* display = x_display(connection_);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent window, so the window's own corner (0,
    // 0) is translated to root coordinates instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// Sends the message a window manager sends for the close button, so the program itself decides how
// to respond. XSync waits for the server to handle the request, not for the program to act on it.
void VirtualDisplay::close_window(unsigned long window)
{
    Display* display = x_display(connection_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void VirtualDisplay::press_key(unsigned long window, const std::string& key)
{
    Display* display = x_display(connection_);
    XRaiseWindow(display, window);
    // XTest keys go to whichever window has the focus, so it must be set before the key is sent.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(200ms);  // time for the program to take the focus
    // The key is a keysym name such as "Return". No modifier is held down with it.
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void VirtualDisplay::click(int x, int y)
{
    Display* display = x_display(connection_);
    // Button events happen where the pointer is, so it moves first. x and y are root coordinates,
    // as area_of returns, and -1 means the pointer's current screen.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

Screenshot VirtualDisplay::screenshot()
{
    Screenshot shot;
    Display* display = x_display(connection_);
    shot.width = DisplayWidth(display, DefaultScreen(display));
    shot.height = DisplayHeight(display, DefaultScreen(display));
    const std::string path = temporary_path("screenshot") + ".rgb";
    // DISPLAY points import at the virtual screen. The output is raw bytes with no header, so its
    // size alone shows whether it is complete.
    if (run_command({"import", "-window", "root", "-depth", "8", "rgb:" + path},
                    {"DISPLAY=" + name_})) {
        std::ifstream file(path, std::ios::binary);
        shot.rgb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    // A 640 by 480 screen needs 921600 bytes. A failed import leaves rgb empty and is caught here
    // too, after the temporary file has been removed.
    const int bytes = shot.width * shot.height * 3;
    if (shot.rgb.size() != static_cast<std::size_t>(bytes)) {
        throw std::runtime_error("import gave no screenshot of " + name_);
    }
    return shot;
}

// The program gets no arguments, and DISPLAY must be among the changes for it to open on a virtual
// display. If it cannot be executed, the child exits with 127.
RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& environment)
    : errors_path_(temporary_path("errors"))
{
    const std::vector<std::string> settings = environment_with(environment);
    child_ = fork();
    if (child_ == 0) {
        redirect(STDOUT_FILENO, "/dev/null");
        redirect(STDERR_FILENO, errors_path_);
        exec_with({path}, settings);
    }
}

RunningProgram::~RunningProgram()
{
    // Once the child has been reaped its process id may belong to another process, so it is
    // signalled only while not ended. The error file goes too, so errors() has to be read before
    // this.
    if (!ended_ && child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    std::filesystem::remove(errors_path_);
}

bool RunningProgram::running()
{
    // WNOHANG returns 0 while the child runs. A child can be reaped only once, so the status is
    // kept in status_ and ended_ prevents a second wait.
    if (!ended_ && waitpid(child_, &status_, WNOHANG) == child_) {
        ended_ = true;
    }
    return !ended_;
}

// No value means either still running at the limit or ended by a signal, such as the one from
// ask_to_end when the program does not handle it. running() is asked first, so even a zero limit
// notices a program that has already ended.
std::optional<int> RunningProgram::wait_for_exit(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
    }
    if (!ended_ || !WIFEXITED(status_)) {
        return std::nullopt;
    }
    return WEXITSTATUS(status_);
}

void RunningProgram::ask_to_end()
{
    if (running()) {
        kill(child_, SIGTERM);
    }
}

// Reads the file afresh each time, so a call during the run returns what has been written so far.
std::string RunningProgram::errors() const
{
    std::ifstream file(errors_path_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace window_testing
