// display_client_test: the display's client as a command (display-client), as the
// Windows stage drives it: a real window program found, read, and closed by keys.
#include <gtest/gtest.h>

#include "harness.h"
#include "virtual_display.h"

namespace {

using namespace window_testing;

const std::string ball_title = "The Bouncing Ball Program";

// Runs the command as a process of its own, so that its status and both streams are checked as a
// script would get them. The arguments start with the display's name; the program's own name is
// put before them when the process starts.
harness::Outcome client(const std::vector<std::string>& arguments)
{
    return harness::run(harness::command(DISPLAY_CLIENT_PATH, arguments));
}

TEST(DisplayClientCommand, FindsReadsAndDrivesAWindow)
{
    VirtualDisplay screen("640x480x24");
    RunningProgram program(BALL_PATH, on(screen));
    const unsigned long window = screen.wait_for_window(ball_title);
    // An assertion that stops the test, since the number found here goes into nearly every command
    // below.
    ASSERT_NE(window, 0u) << program.errors();
    const std::string number = std::to_string(window);

    const harness::Outcome found = client({screen.name(), "find", ball_title, "5"});
    EXPECT_EQ(found.end(), "exit 0") << found.err;
    EXPECT_EQ(found.out, number + "\n");

    const Area area = screen.area_of(window);
    EXPECT_EQ(client({screen.name(), "geometry", number}).out,
              std::to_string(area.x) + " " + std::to_string(area.y) + " " +
                  std::to_string(area.width) + " " + std::to_string(area.height) + "\n");

    const harness::Outcome shot = client({screen.name(), "screenshot"});
    EXPECT_EQ(shot.end(), "exit 0") << shot.err;
    // The size must be right before the pixel is cut out below: substr() throws when it starts
    // past the end. 640 x 480 x 3 is 921600 bytes.
    ASSERT_EQ(shot.out.size(), 640u * 480u * 3u);
    // The pixel one in from the window's last row and column, as a byte offset in the screen's
    // rows. A window of 200x100 at 100,50 gives row 148 and column 298, so (148 * 640 + 298) * 3 =
    // 285054.
    const std::size_t corner = (static_cast<std::size_t>(area.y + area.height - 2) * 640u +
                                static_cast<std::size_t>(area.x + area.width - 2)) *
                               3u;
    EXPECT_EQ(shot.out.substr(corner, 3), "\xFF\xFF\xFF") << "the window is white";

    // A key pressed with a modifier held: Alt+F4 closes the window.
    const harness::Outcome keys = client({screen.name(), "key", number, "alt+F4"});
    EXPECT_EQ(keys.end(), "exit 0") << keys.err;
    // The program has to be gone before the next search, which looks only once and would otherwise
    // still find the window.
    EXPECT_EQ(program.wait_for_exit(), 0) << program.errors();

    // A window not found is an answer, not a failure: status 1 and nothing written, while the
    // failures below give status 2 and a reason.
    const harness::Outcome gone = client({screen.name(), "find", ball_title, "0"});
    EXPECT_EQ(gone.end(), "exit 1");
    EXPECT_EQ(gone.out + gone.err, "");
    const harness::Outcome no_window = client({screen.name(), "geometry", number});
    EXPECT_EQ(no_window.end(), "exit 2");
    EXPECT_EQ(no_window.err, "display-client: no window " + number + " on " + screen.name() + "\n");
}

TEST(DisplayClientCommand, SaysWhyItCannotDoAJob)
{
    VirtualDisplay screen;
    const std::string name = screen.name();
    struct Refused {
        std::vector<std::string> arguments;
        std::string said;
    };
    // No window is opened here. The jobs with window 1 are still refused for their key, so the
    // key's name must be judged before the window is.
    for (const Refused& refused : std::vector<Refused>{
             {{name, "find"}, "usage: display-client DISPLAY find TITLE [SECONDS]\n"},
             {{name, "close", "1"}, "usage: display-client DISPLAY find TITLE [SECONDS]\n"},
             {{name, "find", "Title", "soon"},
              "display-client: \"soon\" is not a number of seconds up to 3600\n"},
             {{name, "geometry", "12ab"}, "display-client: \"12ab\" is not a window's number\n"},
             {{name, "key", "1", "alt+NoSuchKey"},
              "display-client: no key \"NoSuchKey\" in \"alt+NoSuchKey\"\n"},
             {{name, "key", "1", "alt+"}, "display-client: no key \"\" in \"alt+\"\n"},
             {{":999", "screenshot"}, "display-client: cannot connect to the display :999\n"},
         }) {
        const harness::Outcome outcome = client(refused.arguments);
        EXPECT_EQ(outcome.end(), "exit 2") << refused.arguments[1];
        // Only the beginning is compared, because the usage text goes on with a line for each
        // other job.
        EXPECT_EQ(outcome.err.substr(0, refused.said.size()), refused.said) << refused.arguments[1];
    }
}

}  // namespace
