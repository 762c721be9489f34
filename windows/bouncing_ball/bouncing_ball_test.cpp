// bouncing_ball_test: the window, the timer and the ball's ticks, run against
// the window services held in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ball.h"
#include "memory_platform.h"

namespace {

// Runs the program's own WinMain inside the test process and judges it by what memory_platform
// kept: the text of the calls, the pixels and the timers. A test sets the client size and the
// number of ticks first, since WinMain comes back only when its message loop ends, and reads the
// results afterwards; what exists only during the run is read in a callback before a tick. Tests
// of the path turn the Ellipse calls back into positions, while tests of the drawing read pixels.
// The parameterised suite runs one rule of bouncing at several client widths.
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t gray = 0x808080;
constexpr std::uint32_t black = 0x000000;

using Position = std::pair<int, int>;

class BouncingBall : public ::testing::Test {
protected:
    // The recording is reached through free functions and shared by all tests here, so it is
    // cleared before each one; positions from an earlier run would otherwise be counted again.
    void SetUp() override { memory_platform::reset(); }

    // Runs the program until its window is closed after `ticks` timer ticks.
    int run(int width, int height, int ticks, std::function<void(int)> before_tick = {})
    {
        // Size and tick count must be set before WinMain, which does not return until the loop has
        // ended.
        memory_platform::set_client_size(width, height);
        memory_platform::run_ticks_before_close(ticks, std::move(before_tick));
        // The result is the exit code carried by the quit message, 0 after PostQuitMessage(0), or
        // 1 when no window was made.
        return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    }

    // Where each tick drew the ball, from the Ellipse calls.
    static std::vector<Position> drawn_positions()
    {
        std::vector<Position> positions;
        for (const std::string& call : memory_platform::calls()) {
            int left = 0, top = 0;
            // Both numbers must be read for a call to count: "Ellipse 5 5 35 35 gray brush" gives
            // (5, 5), and a call with another name fails at the literal text and is skipped.
            if (std::sscanf(call.c_str(), "Ellipse %d %d", &left, &top) == 2) {
                positions.emplace_back(left, top);
            }
        }
        return positions;
    }

    // Keeps the left edges in tick order, so a horizontal path can be compared without the
    // vertical one.
    static std::vector<int> xs(const std::vector<Position>& positions)
    {
        std::vector<int> values;
        for (const Position& position : positions) {
            values.push_back(position.first);
        }
        return values;
    }
};

TEST_F(BouncingBall, RegistersItsClassAndOpensItsWindow)
{
    // A made-up handle that is only compared, never followed: the class record and the window must
    // both carry the value given to WinMain.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x1234);
    // With no ticks the window closes straight away, which is enough for looking at registration
    // and creation.
    memory_platform::run_ticks_before_close(0);
    WinMain(instance, nullptr, nullptr, SW_SHOWNORMAL);

    const WNDCLASSEXA* record = memory_platform::registered_class("BouncingBall");
    // An assertion that stops the test, because the lines below read through the pointer.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->cbSize, sizeof(WNDCLASSEXA));
    EXPECT_EQ(record->style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(record->lpfnWndProc, &ball_window_proc);
    EXPECT_EQ(record->cbClsExtra, 0);
    EXPECT_EQ(record->cbWndExtra, 0);
    EXPECT_EQ(record->hInstance, instance);
    EXPECT_NE(record->hIcon, nullptr);
    EXPECT_NE(record->hIconSm, nullptr);
    EXPECT_NE(record->hCursor, nullptr);
    EXPECT_EQ(record->hbrBackground, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(record->lpszMenuName, nullptr);

    // The range needs at least five recorded calls. The order is the one in which WinMain fills
    // the class record: large icon, cursor, small icon, then registration and creation.
    const std::vector<std::string> start(memory_platform::calls().begin(),
                                         memory_platform::calls().begin() + 5);
    EXPECT_EQ(
        start,
        (std::vector<std::string>{"LoadIconA 32515",
                                  "LoadCursorA 32512",
                                  "LoadIconA 32515",
                                  "RegisterClassExA BouncingBall",
                                  "CreateWindowExA BouncingBall \"The Bouncing Ball Program\""}));

    const memory_platform::CreatedWindow& window = memory_platform::window();
    EXPECT_EQ(window.extended_style, 0u);
    EXPECT_EQ(window.style, static_cast<DWORD>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    EXPECT_EQ(window.x, CW_USEDEFAULT);
    EXPECT_EQ(window.y, CW_USEDEFAULT);
    EXPECT_EQ(window.width, CW_USEDEFAULT);
    EXPECT_EQ(window.height, CW_USEDEFAULT);
    EXPECT_EQ(window.instance, instance);
}

TEST_F(BouncingBall, TimerRunsFromCreationUntilClosingEndsTheLoopWithZero)
{
    // Closing kills the timer, so the list has to be copied while the loop still runs. Each tick
    // overwrites the copy, and the last one remains.
    std::vector<memory_platform::ActiveTimer> while_running;
    EXPECT_EQ(run(200, 100, 3, [&](int) { while_running = memory_platform::active_timers(); }), 0);
    ASSERT_EQ(while_running.size(), 1u);
    EXPECT_EQ(while_running[0].id, 1u);
    EXPECT_EQ(while_running[0].period, 20u);

    std::vector<std::string> lifecycle;
    for (const std::string& call : memory_platform::calls()) {
        for (const char* name :
             {"CreateWindowExA", "SetTimer", "DestroyWindow", "KillTimer", "PostQuitMessage"}) {
            // rfind with position 0 matches only at the start of the call, so the arguments after
            // the name do not matter. The outer loop goes over the calls, which keeps them in the
            // order they were made.
            if (call.rfind(name, 0) == 0) {
                lifecycle.push_back(call);
            }
        }
    }
    // SetTimer comes after CreateWindowExA because WM_CREATE starts it, and KillTimer comes after
    // DestroyWindow because WM_DESTROY stops it before posting the quit message.
    EXPECT_EQ(
        lifecycle,
        (std::vector<std::string>{"CreateWindowExA BouncingBall \"The Bouncing Ball Program\"",
                                  "SetTimer 1 20",
                                  "DestroyWindow",
                                  "KillTimer 1",
                                  "PostQuitMessage 0"}));
    EXPECT_TRUE(memory_platform::window().destroyed);
    // Three ticks give exactly three drawings, so nothing is drawn at creation or after closing.
    EXPECT_EQ(drawn_positions().size(), 3u);
}

TEST_F(BouncingBall, OneTickErasesDrawsMovesAndBouncesInThatOrder)
{
    // Two ticks are needed: the first shows the order of the calls, the second shows that the
    // erased square is the one drawn before.
    run(200, 100, 2);
    const std::vector<std::string>& calls = memory_platform::calls();
    auto first = std::find(calls.begin(), calls.end(), "GetDC");
    ASSERT_NE(first, calls.end());
    const std::vector<std::string> tick(first, first + 8);
    // Starts one past the first GetDC, or the same tick would be found again.
    auto second = std::find(first + 1, calls.end(), "GetDC");
    // Makes sure the second tick is complete before second[2] and second[4] are read from it.
    ASSERT_GE(calls.end() - second, 8);
    // The first FillRect covers 0 0 30 30 although nothing was drawn yet, since start_ball sets
    // the drawn corner to (0, 0). The last SelectObject puts back the white brush that was
    // selected before the gray one.
    EXPECT_EQ(tick,
              (std::vector<std::string>{"GetDC",
                                        "SelectObject white brush",
                                        "FillRect 0 0 30 30 white brush",
                                        "SelectObject gray brush",
                                        "Ellipse 0 0 30 30 gray brush",
                                        "GetClientRect",
                                        "SelectObject white brush",
                                        "ReleaseDC"}));
    // Each GetDC must be paired with a ReleaseDC, or the count would grow with every tick.
    EXPECT_EQ(memory_platform::device_contexts_held(), 0);
    // The next tick erases the square drawn at the first and draws one step on.
    EXPECT_EQ((std::vector<std::string>{second[2], second[4]}),
              (std::vector<std::string>{"FillRect 0 0 30 30 white brush",
                                        "Ellipse 5 5 35 35 gray brush"}));
}

TEST_F(BouncingBall, FirstTickDrawsAGrayDiscWithABlackOutlineInTheCorner)
{
    run(60, 50, 1);
    // The outline touches the middle of each side of the square (0,0)-(30,30).
    for (const Position& edge : std::vector<Position>{{15, 0}, {0, 15}, {29, 15}, {15, 29}}) {
        // The right and bottom sides of the square are exclusive, so its last column and row are
        // 29, not 30.
        EXPECT_EQ(memory_platform::pixel(edge.first, edge.second), black)
            << edge.first << "," << edge.second;
    }
    EXPECT_EQ(memory_platform::pixel(15, 15), gray);
    // Column 1 is already gray, which makes the outline one pixel thick here.
    EXPECT_EQ(memory_platform::pixel(1, 15), gray);
    for (const Position& corner : std::vector<Position>{{0, 0}, {29, 0}, {0, 29}, {29, 29}}) {
        EXPECT_EQ(memory_platform::pixel(corner.first, corner.second), white);
    }
    // Every row of the square is gray between two black ends, and nothing
    // outside the square was touched.
    for (int y = 0; y < 50; ++y) {
        std::string row;
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t colour = memory_platform::pixel(x, y);
            // Turns a row into text so that a failure shows its shape; a colour outside the three
            // expected ones becomes '?'.
            row += colour == white ? '.' : colour == black ? '#' : colour == gray ? 'o' : '?';
        }
        if (y >= 30) {
            EXPECT_EQ(row, std::string(60, '.')) << "row " << y;
            continue;
        }
        // The first and last outline pixels of the row; the assertion below stops the test if
        // there is none.
        const std::size_t left = row.find('#');
        const std::size_t right = row.rfind('#');
        ASSERT_NE(left, std::string::npos) << "row " << y;
        EXPECT_EQ(row.find_first_not_of(".#o"), std::string::npos) << row;
        // In columns 0 to 29 the mirror of x is 29 - x, so the two ends add up to 29: the middle
        // row runs from 0 to 29.
        EXPECT_EQ(left + right, 29u) << "row " << y << " is not symmetric: " << row;
        EXPECT_EQ(row.substr(30), std::string(30, '.')) << "row " << y;
        // Rows 0 and 29 are left out because they may consist of outline alone.
        if (y > 0 && y < 29) {
            EXPECT_NE(row.find('o'), std::string::npos) << row;
        }
    }
}

// One client size and the stretch of the path expected in it. The stretch may begin later than the
// first tick; the test then skips the draws before its first value.
struct Bounce {
    int width;
    int height;
    std::vector<int> xs;  // where the ball is drawn, tick by tick
};

// GoogleTest finds this overload through the argument's namespace and prints the size in place of
// the raw bytes of the struct.
void PrintTo(const Bounce& bounce, std::ostream* out)
{
    *out << bounce.width << " by " << bounce.height;
}

class BallBounces : public BouncingBall, public ::testing::WithParamInterface<Bounce> {};

// The step is reversed after the move but before the next drawing. At width 100, moving to 75
// gives 75 + 30 = 105 > 100, so the step turns to -5, yet 75 is still drawn and 70 follows. At the
// left, -5 is below 0 and is likewise drawn once before 0.
const std::vector<int> turns_at_75 = {0,  5,  10, 15, 20, 25, 30, 35, 40, 45, 50, 55,
                                      60, 65, 70, 75, 70, 65, 60, 55, 50, 45, 40, 35,
                                      30, 25, 20, 15, 10, 5,  0,  -5, 0,  5,  10};

// A height of 400 keeps the vertical path out of the way: at the 40th tick the top is 195, and 195
// + 30 is still inside. At width 20 both 5 + 30 and 0 + 30 lie beyond the edge, so each move
// reverses the step and the ball alternates between 0 and 5.
INSTANTIATE_TEST_SUITE_P(
    ClientWidths, BallBounces,
    ::testing::Values(
        // 70 + 30 = 100 only touches the edge; 75 is drawn once, 5 pixels beyond it.
        Bounce{100, 400, turns_at_75},
        // Not a multiple of 5: 75 + 30 = 105 > 103, 2 pixels beyond the edge.
        Bounce{103, 400, turns_at_75},
        // Touching at 75 too: the turn comes one step later, at 80.
        Bounce{105, 400, {60, 65, 70, 75, 80, 75, 70}},
        // Too narrow for the ball: it turns at every tick.
        Bounce{20, 400, {0, 5, 0, 5, 0, 5}}),
    [](const ::testing::TestParamInfo<Bounce>& param_info) {
        // GoogleTest allows only letters, digits and underscores in this name and wants it unique,
        // so the widths in the list must differ.
        return "Width" + std::to_string(param_info.param.width);
    });

TEST_P(BallBounces, TurnsOnlyAfterBeingDrawnBeyondTheEdge)
{
    const Bounce& bounce = GetParam();
    // Forty ticks cover the longest list of 35 positions.
    run(bounce.width, bounce.height, 40);
    std::vector<int> drawn = xs(drawn_positions());
    if (bounce.xs.front() != 0) {
        // Drops the draws before the first occurrence of the starting value, the one on the way
        // out. For width 105 that is 60 at the 13th tick, so 12 draws go and 28 remain.
        drawn.erase(drawn.begin(), std::find(drawn.begin(), drawn.end(), bounce.xs.front()));
    }
    // Cuts the path to the expected length. The run must be long enough for this, since resize
    // would fill a shorter one up with zeros.
    drawn.resize(bounce.xs.size());
    EXPECT_EQ(drawn, bounce.xs);
}

TEST_F(BouncingBall, BouncesOffTheTopAndBottomAlike)
{
    // At height 60 a top of 30 just touches, 30 + 30 = 60, and 35 is drawn once beyond the edge.
    // The width of 400 is not reached in 20 ticks, so only the vertical step turns.
    run(400, 60, 20);
    std::vector<int> ys;
    for (const Position& position : drawn_positions()) {
        ys.push_back(position.second);
    }
    EXPECT_EQ(ys, (std::vector<int>{0,  5,  10, 15, 20, 25, 30, 35, 30, 25,
                                    20, 15, 10, 5,  0,  -5, 0,  5,  10, 15}));
}

TEST_F(BouncingBall, AShrunkClientHoldsTheBallUntilItGrowsAgain)
{
    // Starts as false so that the test fails if the callback never reaches tick 11.
    bool repainted_white = false;
    run(100, 100, 20, [&](int tick) {
        // The callback runs before its tick. Ten draws have been made, the last at 45, and the
        // ball already stands at 50 when the client shrinks.
        if (tick == 11) {
            memory_platform::set_client_size(20, 20);
            repainted_white = true;
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    repainted_white = repainted_white && memory_platform::pixel(x, y) == white;
                }
            }
        }
        // Ticks 11 to 14 moved to 55, 50, 55 and 50, each beyond a width of 20, so the step turned
        // every time and ends at +5. With the client back at 100, tick 15 draws 50 and the ball
        // moves on through 55 and 60.
        if (tick == 15) {
            memory_platform::set_client_size(100, 100);
        }
    });
    EXPECT_TRUE(repainted_white);
    const std::vector<Position> drawn = drawn_positions();
    // Index 9 is tick 10, the last before the shrinking; the range ends with index 16, tick 17.
    const std::vector<Position> from_tick_10(drawn.begin() + 9, drawn.begin() + 17);
    EXPECT_EQ(from_tick_10,
              (std::vector<Position>{
                  {45, 45}, {50, 50}, {55, 55}, {50, 50}, {55, 55}, {50, 50}, {55, 55}, {60, 60}}));
}

TEST_F(BouncingBall, OnlyTheLastBallIsLeftOnTheClientArea)
{
    // By tick 47 the ball has turned at all four sides and was drawn partly outside at each. It
    // ends at (70, 0), wholly inside the client area, so its middle can be read below.
    run(100, 60, 47);
    // The binding copies the pair, so it stays valid after the temporary vector is gone.
    const auto [drawn_x, drawn_y] = drawn_positions().back();
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool in_last_square =
                x >= drawn_x && x < drawn_x + ball_size && y >= drawn_y && y < drawn_y + ball_size;
            if (!in_last_square) {
                ASSERT_EQ(memory_platform::pixel(x, y), white) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(memory_platform::pixel(drawn_x + 15, drawn_y + 15), gray);
}

TEST_F(BouncingBall, WithoutAWindowItSaysSoAndFails)
{
    // No ticks are asked for: WinMain must return before its loop, where it would wait for a quit
    // message that no window could post.
    memory_platform::refuse_windows();
    ::testing::internal::CaptureStderr();
    const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    EXPECT_NE(errors.find("no window"), std::string::npos) << errors;
}

}  // namespace
