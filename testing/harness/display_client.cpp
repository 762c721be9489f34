// display-client: the window tests' client of a display (virtual_display.h), one job
// a command, for the stages not in C++.
// Usage:
//   display-client DISPLAY find TITLE [SECONDS]
//                         prints the number of the shown top-level window titled
//                         TITLE, waiting for it up to SECONDS (10 when not given;
//                         0 looks once); ends with status 1 when none came
//   display-client DISPLAY geometry WINDOW
//                         prints where the window lies: X Y WIDTH HEIGHT
//   display-client DISPLAY key WINDOW KEYS
//                         gives the window the focus and presses KEYS there, such
//                         as Return or alt+F4
//   display-client DISPLAY screenshot
//                         writes the whole screen on standard output: 8 bits each
//                         of red, green and blue, row by row
// DISPLAY is the display's name, such as :7. Anything else that fails says why on
// standard error and ends with status 2.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "virtual_display.h"

namespace {

const char* const usage =
    "usage: display-client DISPLAY find TITLE [SECONDS]\n"
    "       display-client DISPLAY geometry WINDOW\n"
    "       display-client DISPLAY key WINDOW KEYS\n"
    "       display-client DISPLAY screenshot\n";

unsigned long window_number(const std::string& text)
{
    std::size_t used = 0;
    unsigned long window = 0;
    try {
        window = std::stoul(text, &used, 0);
    } catch (const std::logic_error&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || window == 0) {
        throw std::invalid_argument("\"" + text + "\" is not a window's number");
    }
    return window;
}

std::chrono::milliseconds seconds(const std::string& text)
{
    std::size_t used = 0;
    double value = -1;
    try {
        value = std::stod(text, &used);
    } catch (const std::logic_error&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !(value >= 0 && value <= 3600)) {
        throw std::invalid_argument("\"" + text + "\" is not a number of seconds up to 3600");
    }
    return std::chrono::milliseconds(std::llround(value * 1000));
}

int run(const std::vector<std::string>& arguments)
{
    const std::string& job = arguments.size() >= 2 ? arguments[1] : "";
    const std::size_t count = arguments.size();
    if (job == "find" && (count == 3 || count == 4)) {
        const auto limit = count == 4 ? seconds(arguments[3]) : std::chrono::milliseconds(10000);
        window_testing::DisplayClient display(arguments[0]);
        const unsigned long window = display.wait_for_window(arguments[2], limit);
        if (window == 0) {
            return 1;
        }
        std::cout << window << "\n";
        return 0;
    }
    if (job == "geometry" && count == 3) {
        const unsigned long window = window_number(arguments[2]);
        window_testing::DisplayClient display(arguments[0]);
        const window_testing::Area area = display.area_of(window);
        std::cout << area.x << " " << area.y << " " << area.width << " " << area.height << "\n";
        return 0;
    }
    if (job == "key" && count == 4) {
        const unsigned long window = window_number(arguments[2]);
        window_testing::DisplayClient display(arguments[0]);
        display.press_key(window, arguments[3]);
        return 0;
    }
    if (job == "screenshot" && count == 2) {
        window_testing::DisplayClient display(arguments[0]);
        const window_testing::Screenshot shot = display.screenshot();
        std::fwrite(shot.rgb.data(), 1, shot.rgb.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    std::cerr << usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run({argv + 1, argv + argc});
    } catch (const std::exception& fault) {
        std::cerr << "display-client: " << fault.what() << "\n";
        return 2;
    }
}
