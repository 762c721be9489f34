// bouncing_ball_busy_loop: bouncing_ball itself, its WinMain and its window
// procedure, but after the first tick the ticks come from a loop that
// watches the clock without ever waiting: what a timer that spins would
// cost. It stops after the seconds given as its argument (10 by default).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stand_in/stand_in.h"

namespace {

int seconds_to_spin = 10;
bool spinning = false;

// Runs inside the first tick, once it has drawn: from then on this loop
// gives the window its ticks, and asks the program to quit at the end.
void spin_after_first_tick(const std::string& call)
{
    if (spinning || call != "ReleaseDC") {
        return;
    }
    spinning = true;
    const MSG tick = {stand_in::windows().back().get(), WM_TIMER, 1, 0, 0, {}};
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::seconds(seconds_to_spin);
    auto next_tick = clock::now() + std::chrono::milliseconds(20);
    int ticks = 0;
    for (auto now = clock::now(); now < end; now = clock::now()) {
        if (now >= next_tick) {
            DispatchMessageA(&tick);
            next_tick += std::chrono::milliseconds(20);
            ++ticks;
        }
    }
    std::printf("%d ticks\n", ticks);
    PostQuitMessage(0);
}

}  // namespace

int main(int argument_count, char** arguments)
{
    if (argument_count > 1) {
        seconds_to_spin = std::atoi(arguments[1]);
    }
    stand_in::watch_calls(spin_after_first_tick);
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}
