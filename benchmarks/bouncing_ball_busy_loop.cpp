// bouncing_ball_busy_loop: the same window and the same drawing as
// bouncing_ball, but the ticks come from a loop that watches the clock
// without ever waiting: what a timer that spins would cost. It stops after
// the seconds given as its argument (10 by default).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bouncing_ball_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    HWND window = open_ball_window(instance, ball_window_proc);
    if (window == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    const int seconds =
        command_line != nullptr && *command_line != '\0' ? std::atoi(command_line) : 10;
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::seconds(seconds);
    auto next_tick = clock::now() + std::chrono::milliseconds(20);
    int ticks = 0;
    for (auto now = clock::now(); now < end; now = clock::now()) {
        if (now >= next_tick) {
            ball_window_proc(window, WM_TIMER, 1, 0);
            next_tick += std::chrono::milliseconds(20);
            ++ticks;
        }
    }
    std::printf("%d ticks\n", ticks);
    return 0;
}
