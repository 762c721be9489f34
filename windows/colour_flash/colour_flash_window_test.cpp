// colour_flash_window_test: the real program on a virtual 800 x 600 display
// of 16 bits per pixel, with its clock fixed so that its colours are known,
// and on a screen that cannot take that mode.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "virtual_display.h"

namespace {

using namespace window_testing;

struct Screen {
    bool one_colour = false;
    std::uint32_t colour = 0;
};

Screen look_at(const Screenshot& shot)
{
    Screen screen{true, shot.at(0, 0)};
    for (int y = 0; y < shot.height && screen.one_colour; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.at(x, y) != screen.colour) {
                screen.one_colour = false;
                break;
            }
        }
    }
    return screen;
}

// The raw 16-bit pixel value of an 8-bit-per-channel colour of the screen.
int raw_pixel(std::uint32_t colour)
{
    const auto scaled = [](std::uint32_t value, int bits) {
        const int top = (1 << bits) - 1;
        return (static_cast<int>(value) * top + 127) / 255;
    };
    return scaled(colour >> 16 & 0xFF, 5) << 11 | scaled(colour >> 8 & 0xFF, 6) << 5 |
           scaled(colour & 0xFF, 5);
}

TEST(ColourFlashOnScreen, FillsTheWholeScreenWithTheDrawnValueEveryThreeSeconds)
{
    // A second whose first two fill values are the brightest blue and another one.
    std::time_t second = 1767225600;
    std::vector<int> fills;
    for (;; ++second) {
        const std::vector<int> draws = harness::draws_after_seed(second, 2);
        fills = {draws[0] % 16, draws[1] % 16};
        if (fills[0] == 15 && fills[1] != 15 && fills[1] != 0) {
            break;
        }
    }

    VirtualDisplay screen("800x600x16");
    std::vector<std::string> settings = harness::frozen_clock(second);
    for (const std::string& setting : on(screen)) {
        settings.push_back(setting);
    }
    RunningProgram program(PROGRAM_PATH, settings);
    const unsigned long window = screen.wait_for_window("The Random Color Program");
    ASSERT_NE(window, 0u) << program.errors();
    const auto shown = std::chrono::steady_clock::now();
    const Area area = screen.area_of(window);
    EXPECT_EQ((std::vector<int>{area.x, area.y, area.width, area.height}),
              (std::vector<int>{0, 0, 800, 600}));

    // Nothing is drawn before the first tick; then one value per tick.
    std::vector<int> seen;
    for (const auto at : {1500ms, 4500ms, 7500ms}) {
        std::this_thread::sleep_until(shown + at);
        const Screen now = look_at(screen.screenshot());
        EXPECT_TRUE(now.one_colour) << "at " << at.count() << " ms";
        seen.push_back(raw_pixel(now.colour));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, fills[0], fills[1]}));

    screen.close_window(window);
    EXPECT_EQ(program.wait_for_exit(), 0) << program.errors();
}

TEST(ColourFlashOnScreen, AScreenThatCannotTakeTheModeGivesOneErrorBoxAndIsStillFilled)
{
    // Xvfb offers no other mode than the one it starts with, as a desktop
    // that cannot switch to 800 x 600. Only the display mode depends on the
    // screen, so its message is the one box.
    VirtualDisplay screen("1024x768x16");
    RunningProgram program(PROGRAM_PATH, on(screen));
    const unsigned long box = screen.wait_for_window("Error");
    ASSERT_NE(box, 0u) << "no message box \"Error\": " << program.errors();
    std::this_thread::sleep_for(300ms);
    screen.press_key(box, "Return");

    // The set-up goes on, and the surfaces cover the whole screen as it is.
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(screen.wait_for_window("Error", 100ms), 0u) << "a second set-up step failed";
    const Screenshot shot = screen.screenshot();
    EXPECT_EQ((std::vector<int>{shot.width, shot.height}), (std::vector<int>{1024, 768}));
    EXPECT_TRUE(look_at(shot).one_colour);

    const unsigned long window = screen.wait_for_window("The Random Color Program");
    ASSERT_NE(window, 0u);
    screen.close_window(window);
    EXPECT_EQ(program.wait_for_exit(), 0) << program.errors();
}

TEST(ColourFlashOnScreen, EndsWhenAskedToWhileItsErrorBoxIsShown)
{
    VirtualDisplay screen("1024x768x16");
    RunningProgram program(PROGRAM_PATH, on(screen));
    ASSERT_NE(screen.wait_for_window("Error"), 0u) << program.errors();
    program.ask_to_end();
    EXPECT_EQ(program.wait_for_exit(5s), 0) << program.errors();
}

TEST(ColourFlashOnScreen, WithoutADisplaySaysSoInItsOwnLineAndFails)
{
    RunningProgram program(PROGRAM_PATH, no_display);
    EXPECT_EQ(program.wait_for_exit(), 1);
    EXPECT_EQ(program.errors(), "colour_flash: no window could be opened (is there a display?)\n");
}

}  // namespace
