// bouncing_ball_window_test: the real program on a virtual display: the ball
// shows in the window, and closing the window ends the program with 0.
#include <gtest/gtest.h>

#include <thread>

#include "virtual_display.h"

namespace {

using namespace window_testing;

struct BallOnScreen {
    int gray = 0;
    int black = 0;
    int other = 0;  // neither white nor part of the ball
    Area bounds;    // of the gray and black pixels
};

BallOnScreen look_for_ball(const Screenshot& shot, const Area& window)
{
    BallOnScreen ball;
    int left = window.x + window.width, top = window.y + window.height, right = -1, bottom = -1;
    for (int y = window.y; y < window.y + window.height; ++y) {
        for (int x = window.x; x < window.x + window.width; ++x) {
            const std::uint32_t colour = shot.at(x, y);
            if (colour == 0xFFFFFF) {
                continue;
            }
            if (colour == 0x808080) {
                ++ball.gray;
            } else if (colour == 0x000000) {
                ++ball.black;
            } else {
                ++ball.other;
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    ball.bounds = {left - window.x, top - window.y, right - left + 1, bottom - top + 1};
    return ball;
}

TEST(BouncingBallWindow, ShowsTheBallAndEndsWithZeroWhenClosed)
{
    VirtualDisplay screen("640x480x24");
    RunningProgram program(PROGRAM_PATH, on(screen));
    const unsigned long window = screen.wait_for_window("The Bouncing Ball Program");
    ASSERT_NE(window, 0u) << program.errors();
    const Area area = screen.area_of(window);
    EXPECT_GT(area.width, 100);
    EXPECT_GT(area.height, 100);

    // One screenshot may fall between the erasing and the drawing of a tick.
    BallOnScreen ball;
    for (int attempt = 0; attempt < 5 && ball.gray < 500; ++attempt) {
        std::this_thread::sleep_for(200ms);
        ball = look_for_ball(screen.screenshot(), area);
    }
    // A disc 30 pixels across: its gray inside and its black outline, on white.
    EXPECT_GT(ball.gray, 500);
    EXPECT_LT(ball.gray, 707);
    EXPECT_GT(ball.black, 60);
    EXPECT_LT(ball.black, 200);
    EXPECT_EQ(ball.other, 0);
    EXPECT_LE(ball.bounds.width, 30);
    EXPECT_LE(ball.bounds.height, 30);
    EXPECT_GE(ball.bounds.width, 28);
    EXPECT_TRUE(program.running());

    screen.close_window(window);
    EXPECT_EQ(program.wait_for_exit(), 0) << program.errors();
}

TEST(BouncingBallWindow, EndsWithZeroWhenAskedTo)
{
    VirtualDisplay screen;
    RunningProgram program(PROGRAM_PATH, on(screen));
    ASSERT_NE(screen.wait_for_window("The Bouncing Ball Program"), 0u) << program.errors();
    program.ask_to_end();
    EXPECT_EQ(program.wait_for_exit(5s), 0) << program.errors();
}

TEST(BouncingBallWindow, WithoutADisplaySaysSoInItsOwnLineAndFails)
{
    RunningProgram program(PROGRAM_PATH, no_display);
    EXPECT_EQ(program.wait_for_exit(), 1);
    EXPECT_EQ(program.errors(), "bouncing_ball: no window could be opened (is there a display?)\n");
}

}  // namespace
