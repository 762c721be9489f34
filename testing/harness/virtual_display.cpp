// virtual_display: a display of our own, a program on it, and an Xlib connection
// that finds windows, closes them and sends keys as a user would.
#include "virtual_display.h"

#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace window_testing {
namespace {

// Runs a virtual X display in a child process, acts on its windows through Xlib, and runs programs
// whose standard error is kept in a temporary file. VirtualDisplay starts the holder process,
// reads the display's name from it over one pipe and keeps it alive with another, then connects as
// a DisplayClient. The window calls need that connection open, so it is closed before the holder
// is told to end. RunningProgram starts its child through the same start_with and records its end
// just once, in running().
Display* x_display(void* connection) { return static_cast<Display*>(connection); }

// The process id keeps parallel processes apart and the counter keeps calls within one process
// apart, as in "errors-4242-1". The file itself is not created here.
std::string temporary_path(const std::string& stem)
{
    static int count = 0;
    return (std::filesystem::temp_directory_path() /
            (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++count)))
        .string();
}

int open_for_writing(const std::string& path)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        throw std::runtime_error("cannot write " + path);
    }
    return file;
}

// Starts the command with its standard input and output on the descriptors given
// and its errors in the file `errors`.
pid_t start_with(harness::Run run, int input, int output, const std::string& errors)
{
    const int errors_file = open_for_writing(errors);
    const pid_t child =
        harness::start(run, std::filesystem::current_path(), input, output, errors_file);
    close(errors_file);
    return child;
}

// Empty when the window has no title or is already gone. The name is allocated by Xlib and has to
// be given back with XFree.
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

// A window may go while it is looked at (a message box closed, a window found a
// moment ago): the call that met it fails, as each caller checks, and the
// process goes on, where Xlib's own handler would end it.
int ignore_error(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// The key codes of "alt+F4" and the like, the modifiers first.
std::vector<KeyCode> key_codes(Display* display, const std::string& keys)
{
    static const std::vector<std::pair<std::string, std::string>> modifiers{
        {"alt", "Alt_L"}, {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"super", "Super_L"}};
    std::vector<KeyCode> codes;
    // The added + closes the last part, so an empty one is seen: "alt+" splits into "alt" and "",
    // which is refused below, and so is an empty `keys`.
    std::istringstream parts(keys + "+");
    std::string part;
    while (std::getline(parts, part, '+')) {
        std::string name = part;
        for (const auto& [alias, key] : modifiers) {
            if (part == alias) {
                name = key;
            }
        }
        // A code stands for a key, not a character, so a shifted symbol needs "shift" written out.
        // Code 0 means that the keyboard has no such key.
        const KeySym symbol = name.empty() ? NoSymbol : XStringToKeysym(name.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0) {
            throw std::invalid_argument("no key \"" + part + "\" in \"" + keys + "\"");
        }
        codes.push_back(code);
    }
    return codes;
}

}  // namespace

// The point must lie within the picture, as nothing checks it. At width 640, the point (2, 1)
// starts at byte (1 * 640 + 2) * 3 = 1926, and the bytes 12, 34, 56 (hexadecimal) give 0x123456.
std::uint32_t Screenshot::at(int x, int y) const
{
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
}

DisplayClient::DisplayClient(const std::string& name) { connect(name); }

DisplayClient::~DisplayClient() { disconnect(); }

void DisplayClient::connect(const std::string& name)
{
    name_ = name;
    // This handler holds for the whole process, not just for this connection.
    XSetErrorHandler(ignore_error);
    connection_ = XOpenDisplay(name_.c_str());
    if (connection_ == nullptr) {
        throw std::runtime_error("cannot connect to the display " + name_);
    }
}

// May be called twice: ~VirtualDisplay calls it, and then the base destructor does so again.
void DisplayClient::disconnect()
{
    if (connection_ != nullptr) {
        XCloseDisplay(x_display(connection_));
        connection_ = nullptr;
    }
}

VirtualDisplay::VirtualDisplay(const std::string& screen)
{
    int hold[2], name[2];
    // Close-on-exec matters most for the writing end of `hold`: a program started later that
    // inherited it would keep the holder's input open, and stop() would wait without end.
    if (pipe2(hold, O_CLOEXEC) != 0 || pipe2(name, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the display");
    }
    harness::Run run;
    run.program = VIRTUAL_DISPLAY_COMMAND;
    run.arguments = {screen};
    const std::string errors = temporary_path("display") + ".log";
    holder_ = start_with(run, hold[0], name[1], errors);
    close(hold[0]);
    // With our copy of the writing end closed, the read below meets the end of the pipe if the
    // holder dies without giving a name.
    close(name[1]);
    hold_ = hold[1];
    // It writes the display's name once the display accepts connections.
    std::string shown;
    char c = 0;
    while (read(name[0], &c, 1) == 1 && c != '\n') {
        shown += c;
    }
    close(name[0]);
    std::ifstream log(errors);
    const std::string said{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    std::filesystem::remove(errors);
    if (shown.empty()) {
        // A constructor that throws gets no destructor call, so the holder has to be ended here,
        // and likewise when connect fails.
        stop();
        throw std::runtime_error("no virtual display: " + said);
    }
    try {
        connect(shown);
    } catch (...) {
        stop();
        throw;
    }
}

VirtualDisplay::~VirtualDisplay()
{
    // Left to the base destructor, this would come after stop(), and Xlib ends the process when it
    // meets a broken connection.
    disconnect();  // before the display ends
    stop();
}

void VirtualDisplay::stop()
{
    // Closing comes first because it is what makes the holder end; waiting first would block
    // forever. Both members are reset, so a second call does nothing.
    if (hold_ >= 0) {
        close(hold_);
        hold_ = -1;
    }
    if (holder_ > 0) {
        waitpid(holder_, nullptr, 0);
        holder_ = -1;
    }
}

std::vector<std::string> on(const VirtualDisplay& display)
{
    // The bare name takes WAYLAND_DISPLAY out, as a toolkit that found it might open its window
    // there instead.
    return {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY"};
}

unsigned long DisplayClient::wait_for_window(const std::string& title,
                                             std::chrono::milliseconds limit)
{
    Display* display = x_display(connection_);
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        // Only direct children of the root are looked at. They come from bottom to top, so of two
        // shown windows with the same title the lower one is found.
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
        if (std::chrono::steady_clock::now() >= until) {
            return 0;
        }
        std::this_thread::sleep_for(50ms);
    }
}

Area DisplayClient::area_of(unsigned long window)
{
    Display* display = x_display(connection_);
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent window, so the window's own corner
    // (0, 0) is translated to the root's coordinates instead.
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) ==
            0) {
        throw std::runtime_error("no window " + std::to_string(window) + " on " + name_);
    }
    return {x, y, attributes.width, attributes.height};
}

// This only asks: the program may show a question first or stay open, so the caller has to wait
// for the effect.
void DisplayClient::close_window(unsigned long window)
{
    Display* display = x_display(connection_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Sends the buffered requests and waits until the server has handled them.
    XSync(display, False);
}

void DisplayClient::press_key(unsigned long window, const std::string& keys)
{
    Display* display = x_display(connection_);
    // Looked up first, so that an unknown key throws before the window is touched.
    const std::vector<KeyCode> codes = key_codes(display, keys);
    XRaiseWindow(display, window);
    // The fake key events carry no window; the server gives them to whichever one has the focus.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(200ms);  // time for the program to take the focus
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    }
    // The test comes before the decrement, so the unsigned index stops at 0. "alt+F4" presses alt,
    // then F4, and releases F4, then alt.
    for (std::size_t i = codes.size(); i-- > 0;) {  // the modifiers last
        XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
    }
    XSync(display, False);
}

void DisplayClient::click(int x, int y)
{
    Display* display = x_display(connection_);
    // The -1 means the screen the pointer is on. For a point inside a window, add the x and y that
    // area_of gives.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

Screenshot DisplayClient::screenshot()
{
    Screenshot shot;
    Display* display = x_display(connection_);
    shot.width = DisplayWidth(display, DefaultScreen(display));
    shot.height = DisplayHeight(display, DefaultScreen(display));
    harness::Run import;
    import.program = "import";
    import.arguments = {"-window", "root", "-depth", "8", "rgb:-"};
    import.environment = {"DISPLAY=" + name_};
    const harness::Outcome taken = harness::run(import);
    shot.rgb.assign(taken.out.begin(), taken.out.end());
    const int bytes = shot.width * shot.height * 3;
    // The raw bytes carry no header, so their number is the one check on the picture: a 640 by 480
    // screen must give 921600.
    if (shot.rgb.size() != static_cast<std::size_t>(bytes)) {
        throw std::runtime_error("import gave no screenshot of " + name_);
    }
    return shot;
}

RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& environment)
    : errors_path_(temporary_path("errors"))
{
    harness::Run run;
    run.program = path;
    run.environment = environment;
    // The program's input ends at once, and what it writes to standard output is dropped.
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    child_ = start_with(run, nothing, nothing, errors_path_);
    close(nothing);
}

RunningProgram::~RunningProgram()
{
    // Once the child has been waited for, its process id may belong to another process, so it must
    // not be signalled then.
    if (!ended_ && child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    // The messages go with the file, so errors() has to be read while this object lives.
    std::filesystem::remove(errors_path_);
}

bool RunningProgram::running()
{
    // A child can be waited for just once, so its status is kept at that moment for wait_for_exit.
    // While it still runs, WNOHANG makes the call return 0.
    if (!ended_ && waitpid(child_, &status_, WNOHANG) == child_) {
        ended_ = true;
    }
    return !ended_;
}

std::optional<int> RunningProgram::wait_for_exit(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // running() is asked before the clock, so even a limit of 0 notices a program that has ended.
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
    // Asking running() first also collects a child that has just ended, so the signal cannot reach
    // a reused process id.
    if (running()) {
        kill(child_, SIGTERM);
    }
}

// Reads the file afresh at each call, so while the program runs it gives what has been written so
// far.
std::string RunningProgram::errors() const
{
    std::ifstream file(errors_path_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace window_testing
