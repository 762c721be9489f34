// virtual_display: runs a window program on a virtual X display of its own
// and does to it what a user would: look at the screen, press a key, close a
// window. For the tests of the window programs, and for the Windows stage
// through testing/harness/display-client.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace window_testing {

using namespace std::chrono_literals;

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 8 bits each for red, green and blue, row by row

    std::uint32_t at(int x, int y) const;  // 0xRRGGBB
};

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// A connection to an X display that finds, reads and drives its windows as a user
// would. The window tests have it through VirtualDisplay; the Windows stage through
// testing/harness/display-client, the command that gives its jobs one by one.
class DisplayClient {
public:
    explicit DisplayClient(const std::string& name);  // a display that runs, e.g. ":7"
    ~DisplayClient();
    DisplayClient(const DisplayClient&) = delete;
    DisplayClient& operator=(const DisplayClient&) = delete;

    const std::string& name() const { return name_; }

    // The shown top-level window with this title, looked for at least once and then
    // until the limit; 0 if none is there in time.
    unsigned long wait_for_window(const std::string& title, std::chrono::milliseconds limit = 10s);
    // Where the window lies on the screen; throws when there is no such window.
    Area area_of(unsigned long window);
    // Asks the window to close, as a window manager does for the close button.
    void close_window(unsigned long window);
    // Gives the window the keyboard focus and presses and releases a key there:
    // "Return", "Escape", or one with modifiers held down, such as "alt+F4" or
    // "ctrl+shift+Tab" (alt, ctrl, shift and super, or any key's X name). Throws
    // on a key the display has not got.
    void press_key(unsigned long window, const std::string& keys);
    // Moves the pointer to this point of the screen and clicks the left button there.
    void click(int x, int y);
    // The whole screen, as ImageMagick's import sees it.
    Screenshot screenshot();

protected:
    DisplayClient() = default;
    void connect(const std::string& name);
    void disconnect();

private:
    std::string name_;
    void* connection_ = nullptr;
};

// A display of our own, started by testing/harness/virtual-display as every stage starts
// one, with a client connected to it; it ends with this object.
class VirtualDisplay : public DisplayClient {
public:
    explicit VirtualDisplay(const std::string& screen = "640x480x24");  // width x height x depth
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

private:
    void stop();

    pid_t holder_ = -1;
    int hold_ = -1;  // the holder's standard input: the display ends when it is closed
};

// The settings for RunningProgram that leave a program no display at all. Without
// XDG_RUNTIME_DIR too, so that the desktop's libraries add no warnings of their own.
inline const std::vector<std::string> no_display{"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};

// The settings that put a program on this display.
std::vector<std::string> on(const VirtualDisplay& display);

// A program started with its own environment; killed if it is still running
// when this goes out of scope.
class RunningProgram {
public:
    // `environment`: changes to this process's environment, as harness::Run takes
    // them (NAME=VALUE sets NAME, NAME alone takes it out).
    RunningProgram(const std::string& path, const std::vector<std::string>& environment);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The exit status once the program has ended; nothing if it is still running
    // after the limit, or when a signal ended it.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit = 10s);
    bool running();
    // Asks the program to end, as `kill` or the system's shutdown does (SIGTERM).
    void ask_to_end();
    std::string errors() const;  // what it wrote on standard error

private:
    pid_t child_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string errors_path_;
};

}  // namespace window_testing
