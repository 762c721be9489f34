// first_message_box_window_test: the real program on a virtual display: the
// box is shown, and each way of closing it gives its exit status.
#include <gtest/gtest.h>

#include <thread>

#include "virtual_display.h"

namespace {

using namespace window_testing;

const std::string caption = "My First Message Box";

struct Closing {
    std::string name;
    std::string key;  // empty: the box is closed as by its close button
    int status;
};

void PrintTo(const Closing& closing, std::ostream* out) { *out << closing.name; }

class MessageBoxOnScreen : public ::testing::TestWithParam<Closing> {};

INSTANTIATE_TEST_SUITE_P(Ways, MessageBoxOnScreen,
                         ::testing::Values(Closing{"Return", "Return", 1},
                                           Closing{"Escape", "Escape", 2},
                                           Closing{"CloseButton", "", 2}),
                         [](const ::testing::TestParamInfo<Closing>& param_info) {
                             return param_info.param.name;
                         });

TEST_P(MessageBoxOnScreen, EndsWithTheButtonChosen)
{
    VirtualDisplay screen;
    RunningProgram program(PROGRAM_PATH, on(screen));
    const unsigned long box = screen.wait_for_window(caption);
    ASSERT_NE(box, 0u) << "no window titled \"" << caption << "\": " << program.errors();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(program.running());

    // On a busy machine the box may take a while to listen; a key or close
    // request it missed is given again.
    std::optional<int> status;
    for (int attempt = 0; attempt < 3 && !status; ++attempt) {
        if (GetParam().key.empty()) {
            screen.close_window(box);
        } else {
            screen.press_key(box, GetParam().key);
        }
        status = program.wait_for_exit(3s);
    }
    EXPECT_EQ(status, GetParam().status) << program.errors();
}

TEST(MessageBoxOnScreen, ClickingAButtonEndsWithIt)
{
    // The buttons stand side by side in the box's bottom-right corner, Cancel
    // at the right: a point this far left of the box's right edge is on it.
    struct Click {
        std::string button;
        int left_of_right_edge;
        int status;
    };
    for (const Click& click : {Click{"OK", 135, 1}, Click{"Cancel", 45, 2}}) {
        VirtualDisplay screen;
        RunningProgram program(PROGRAM_PATH, on(screen));
        const unsigned long box = screen.wait_for_window(caption);
        ASSERT_NE(box, 0u) << program.errors();
        std::this_thread::sleep_for(300ms);
        const Area area = screen.area_of(box);
        std::optional<int> status;
        for (int attempt = 0; attempt < 3 && !status; ++attempt) {
            screen.click(area.x + area.width - click.left_of_right_edge, area.y + area.height - 20);
            status = program.wait_for_exit(3s);
        }
        EXPECT_EQ(status, click.status) << click.button << ": " << program.errors();
    }
}

TEST(MessageBoxOnScreen, ShowsTheIconBesideTheTextAndTwoButtons)
{
    VirtualDisplay screen;
    RunningProgram program(PROGRAM_PATH, on(screen));
    const unsigned long box = screen.wait_for_window(caption);
    ASSERT_NE(box, 0u) << program.errors();
    std::this_thread::sleep_for(500ms);
    const Area area = screen.area_of(box);
    const Screenshot shot = screen.screenshot();

    // The box's background is the colour of its top-left corner. The icon
    // stands at the left of the text, the buttons below both.
    const std::uint32_t background = shot.at(area.x, area.y);
    const int icon_column = 64;
    int icon = 0;
    int text_and_buttons = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (shot.at(x, y) == background) {
                continue;
            }
            const bool beside_the_text = y < area.y + area.height / 2;
            (x < area.x + icon_column && beside_the_text ? icon : text_and_buttons) += 1;
        }
    }
    EXPECT_GT(icon, 400) << "no icon at the left of the text";
    EXPECT_GT(text_and_buttons, 1000) << "no text and buttons in the box";
    EXPECT_GT(area.width, 200);
    screen.close_window(box);
    EXPECT_EQ(program.wait_for_exit(), 2);
}

TEST(MessageBoxOnScreen, EndsWhenAskedToWhileTheBoxIsShown)
{
    VirtualDisplay screen;
    RunningProgram program(PROGRAM_PATH, on(screen));
    ASSERT_NE(screen.wait_for_window(caption), 0u) << program.errors();
    program.ask_to_end();
    program.wait_for_exit(5s);
    EXPECT_FALSE(program.running()) << program.errors();
}

TEST(MessageBoxWithoutDisplay, SaysSoInItsOwnLineAndFails)
{
    RunningProgram program(PROGRAM_PATH, no_display);
    EXPECT_EQ(program.wait_for_exit(), 3);
    EXPECT_EQ(program.errors(),
              "first_message_box: the message box could not be shown (is there a display?)\n");
}

}  // namespace
