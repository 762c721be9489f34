// bouncing_ball_tick_log: bouncing_ball with a stopwatch on its window
// procedure. It notes when each timer tick arrives, ends itself after 500
// ticks (10 seconds) and writes the intervals between the ticks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bouncing_ball_window.h"

namespace {

constexpr std::size_t ticks_to_log = 501;
std::vector<double> tick_times_ms;

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

LRESULT CALLBACK timed_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        tick_times_ms.push_back(now_ms());
        if (tick_times_ms.size() == ticks_to_log) {
            DestroyWindow(window);
            return 0;
        }
    }
    return ball_window_proc(window, message, wParam, lParam);
}

void report_intervals()
{
    std::vector<double> intervals;
    for (std::size_t i = 1; i < tick_times_ms.size(); ++i) {
        intervals.push_back(tick_times_ms[i] - tick_times_ms[i - 1]);
    }
    if (intervals.empty()) {
        std::printf("no ticks\n");
        return;
    }
    double sum = 0, squares = 0;
    for (const double interval : intervals) {
        sum += interval;
        squares += interval * interval;
    }
    const double mean = sum / static_cast<double>(intervals.size());
    const double deviation =
        std::sqrt(std::max(0.0, squares / static_cast<double>(intervals.size()) - mean * mean));
    std::printf("%zu intervals: mean %.3f ms, standard deviation %.3f ms, min %.3f, max %.3f\n",
                intervals.size(),
                mean,
                deviation,
                *std::min_element(intervals.begin(), intervals.end()),
                *std::max_element(intervals.begin(), intervals.end()));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (open_ball_window(instance, timed_window_proc) == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    report_intervals();
    return 0;
}
