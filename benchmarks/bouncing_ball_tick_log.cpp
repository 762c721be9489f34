// bouncing_ball_tick_log: bouncing_ball itself, its WinMain and its window
// procedure, with a stopwatch on the window services: each tick fetches one
// device context, and when it does so is noted. After 500 intervals (10
// seconds) it asks the program to quit and writes the intervals.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stand_in/stand_in.h"

namespace {

constexpr std::size_t ticks_to_log = 501;
std::vector<double> tick_times_ms;

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void time_ticks(const std::string& call)
{
    if (call == "GetDC" && tick_times_ms.size() < ticks_to_log) {
        tick_times_ms.push_back(now_ms());
        if (tick_times_ms.size() == ticks_to_log) {
            PostQuitMessage(0);
        }
    }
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

int main()
{
    stand_in::watch_calls(time_ticks);
    const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    report_intervals();
    return status;
}
