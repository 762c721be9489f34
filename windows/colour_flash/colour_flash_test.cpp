// colour_flash_test: the set-up of the display, its failure messages and the
// fill-and-flip of each tick, run against the window services held in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "colour.h"
#include "harness.h"
#include "memory_platform.h"

namespace {

using memory_platform::SetUpStep;

// Runs WinMain against window and DirectDraw services held in memory, and compares the recorded
// calls with the texts defined here. The set-up happens while the window is created, so failures
// and ticks have to be arranged before WinMain is called. The same texts describe the successful
// order and, for each failing step, which later steps are still tried. The remaining tests follow
// the ticks: the values filled in, their agreement with the random draws, and the pixels that
// reach the screen.
const std::string set_up_timer = "SetTimer 1 3000";
const std::string create_object = "DirectDrawCreateEx";
// 0x11 joins DDSCL_FULLSCREEN (0x1) and DDSCL_EXCLUSIVE (0x10).
const std::string cooperative_level = "SetCooperativeLevel 0x11";
const std::string display_mode = "SetDisplayMode 800 600 16 0 0";
// The size is the record's dwSize. Flags 0x21 are DDSD_CAPS (0x1) and DDSD_BACKBUFFERCOUNT (0x20);
// caps 0x218 are the primary surface (0x200), flip (0x10) and complex (0x8) bits.
const std::string create_surface = "CreateSurface size 124 flags 0x21 caps 0x218 back buffers 1";
// 0x4 is DDSCAPS_BACKBUFFER, the only bit set in back_caps.
const std::string attach_back_buffer = "GetAttachedSurface 0x4";

// Adds to the shared recording the program's own globals, which outlive a run of WinMain and so
// have to be put back before each test.
class ColourFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        memory_platform::reset();
        // The set-up decides by these pointers which steps to try. One left from an earlier run
        // would make a failed creation look like a success.
        direct_draw = nullptr;
        primary_surface = nullptr;
        back_buffer = nullptr;
        // Left-overs that the set-up must clear before it fills the records.
        std::memset(&surface_desc, 0xAB, sizeof(surface_desc));
        std::memset(&back_caps, 0xAB, sizeof(back_caps));
    }

    // Takes no client size, unlike a test of an ordinary window, because the program chooses its
    // own display mode.
    int run(int ticks, std::function<void(int)> before_tick = {})
    {
        memory_platform::run_ticks_before_close(ticks, std::move(before_tick));
        return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    }

    // The calls from the timer's start to the first message box or tick.
    static std::vector<std::string> set_up_calls()
    {
        const std::vector<std::string>& calls = memory_platform::calls();
        // If the timer was never started the search ends at the end of the calls and the result is
        // empty.
        auto first = std::find(calls.begin(), calls.end(), set_up_timer);
        std::vector<std::string> set_up;
        for (auto call = first; call != calls.end(); ++call) {
            // The first fill ends the set-up. When no back buffer exists the ticks record nothing,
            // and DestroyWindow ends it instead. Message boxes do not stop the loop, so they stay
            // in the list at the place where they were shown.
            if (call->rfind("Blt", 0) == 0 || call->rfind("DestroyWindow", 0) == 0) {
                break;
            }
            set_up.push_back(*call);
        }
        return set_up;
    }

    static std::vector<int> fill_values()
    {
        std::vector<int> values;
        for (const std::string& call : memory_platform::calls()) {
            int value = 0;
            // The literal part must match as well, so only a fill with flag 0x400,
            // DDBLT_COLORFILL, and a record size of 100 is counted; a wrong flag or size shows up
            // as a missing value.
            if (std::sscanf(call.c_str(), "Blt 0x400 size 100 fill %d", &value) == 1) {
                values.push_back(value);
            }
        }
        return values;
    }
};

TEST_F(ColourFlash, OpensItsWindowAndSetsUpTheDisplayInOrder)
{
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x1234);
    // No ticks, so that the recording holds the set-up and the closing alone.
    memory_platform::run_ticks_before_close(0);
    EXPECT_EQ(WinMain(instance, nullptr, nullptr, SW_SHOWNORMAL), 0);

    const WNDCLASSEXA* record = memory_platform::registered_class("RandomColor");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->cbSize, sizeof(WNDCLASSEXA));
    EXPECT_EQ(record->style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(record->lpfnWndProc, &colour_window_proc);
    EXPECT_EQ(record->cbClsExtra, 0);
    EXPECT_EQ(record->cbWndExtra, 0);
    EXPECT_EQ(record->hInstance, instance);
    EXPECT_EQ(record->hbrBackground, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(record->lpszMenuName, nullptr);
    // Needs at least five recorded calls; the set-up of the display comes after them and is
    // compared separately below.
    const std::vector<std::string> start(memory_platform::calls().begin(),
                                         memory_platform::calls().begin() + 5);
    EXPECT_EQ(
        start,
        (std::vector<std::string>{"LoadIconA 32515",
                                  "LoadCursorA 32512",
                                  "LoadIconA 32515",
                                  "RegisterClassExA RandomColor",
                                  "CreateWindowExA RandomColor \"The Random Color Program\""}));

    const memory_platform::CreatedWindow& window = memory_platform::window();
    EXPECT_EQ(window.extended_style, 0u);
    // WS_VISIBLE alone: the style asks for no sizing frame or system menu.
    EXPECT_EQ(window.style, static_cast<DWORD>(WS_VISIBLE));
    EXPECT_EQ((std::vector<int>{window.x, window.y, window.width, window.height}),
              std::vector<int>(4, CW_USEDEFAULT));
    EXPECT_EQ(window.instance, instance);

    // The timer stands first, before any step that can fail, so ticks arrive even when the display
    // cannot be had.
    EXPECT_EQ(set_up_calls(),
              (std::vector<std::string>{set_up_timer,
                                        create_object,
                                        cooperative_level,
                                        display_mode,
                                        create_surface,
                                        attach_back_buffer}));
    EXPECT_TRUE(memory_platform::message_boxes().empty());

    // Each record was cleared in full before its members were set.
    DDSURFACEDESC2 expected_desc;
    // Cleared with memset like the program's record, so that any padding bytes are equal too and
    // memcmp can compare the whole. A byte the set-up did not clear would still hold the 0xAB from
    // SetUp.
    std::memset(&expected_desc, 0, sizeof(expected_desc));
    expected_desc.dwSize = sizeof(expected_desc);
    expected_desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    expected_desc.dwBackBufferCount = 1;
    expected_desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    EXPECT_EQ(std::memcmp(&surface_desc, &expected_desc, sizeof(expected_desc)), 0);
    DDSCAPS2 expected_caps;
    std::memset(&expected_caps, 0, sizeof(expected_caps));
    expected_caps.dwCaps = DDSCAPS_BACKBUFFER;
    // The same comparison for the second record, where only dwCaps may differ from zero.
    EXPECT_EQ(std::memcmp(&back_caps, &expected_caps, sizeof(expected_caps)), 0);
}

TEST_F(ColourFlash, DestroyingTheWindowKillsTheTimerAndEndsWithZero)
{
    EXPECT_EQ(run(2), 0);
    const std::vector<std::string>& calls = memory_platform::calls();
    // Destroying the window must be the start of the end: the timer is killed before the quit
    // message is posted, and no call follows.
    const std::vector<std::string> last(calls.end() - 3, calls.end());
    EXPECT_EQ(last,
              (std::vector<std::string>{"DestroyWindow", "KillTimer 1", "PostQuitMessage 0"}));
    EXPECT_TRUE(memory_platform::active_timers().empty());
}

// One failing step with all that should come of it: the text shown, the calls still made, and
// whether the ticks can draw.
struct Failure {
    SetUpStep step;
    std::string text;
    std::vector<std::string> set_up;  // every call of the set-up, the box included
    int fills;                        // Blt calls in two ticks
};

// Lets GoogleTest name a failing case by its message in place of the raw bytes of the struct.
void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.text; }

class SetUpFailure : public ColourFlash, public ::testing::WithParamInterface<Failure> {};

// Builds the recorded form of a message box, caption first, so that a box can be placed among the
// expected calls.
const std::string box(const std::string& text) { return "MessageBoxA Error: " + text; }

// The set-up goes on as long as the object or surface needed next exists. A refused cooperative
// level or display mode leaves the object in place, so the surfaces are still made and two ticks
// give two fills; a missing object or primary surface leaves no back buffer and gives none.
INSTANTIATE_TEST_SUITE_P(
    EachStep, SetUpFailure,
    ::testing::Values(
        // Without the object no later step can be tried; the ticks draw nothing.
        Failure{SetUpStep::create_object,
                "DirectDrawCreateEx Failed",
                {set_up_timer, create_object, box("DirectDrawCreateEx Failed")},
                0},
        Failure{SetUpStep::cooperative_level,
                "SetCooperativeLevel Failed",
                {set_up_timer,
                 create_object,
                 cooperative_level,
                 box("SetCooperativeLevel Failed"),
                 display_mode,
                 create_surface,
                 attach_back_buffer},
                2},
        Failure{SetUpStep::display_mode,
                "SetDisplayMode Failed",
                {set_up_timer,
                 create_object,
                 cooperative_level,
                 display_mode,
                 box("SetDisplayMode Failed"),
                 create_surface,
                 attach_back_buffer},
                2},
        // Without the primary surface there is no back buffer to ask for.
        Failure{SetUpStep::create_surface,
                "CreateSurface Failed",
                {set_up_timer,
                 create_object,
                 cooperative_level,
                 display_mode,
                 create_surface,
                 box("CreateSurface Failed")},
                0}),
    [](const ::testing::TestParamInfo<Failure>& param_info) {
        // Takes the text up to its first space, "SetDisplayMode" from "SetDisplayMode Failed",
        // because a test name may not contain spaces.
        return param_info.param.text.substr(0, param_info.param.text.find(' '));
    });

TEST_P(SetUpFailure, ShowsItsTextUnderErrorAndGoesOn)
{
    const Failure& failure = GetParam();
    // Must come before the run, since the whole set-up takes place inside WinMain.
    memory_platform::fail(failure.step);
    // A failed step is reported but does not end the program; it still runs its ticks and closes
    // with 0.
    EXPECT_EQ(run(2), 0);

    // Comparing the full list also fixes the position of the box: directly after the failing call
    // and before the next step.
    EXPECT_EQ(set_up_calls(), failure.set_up);
    // Stops the test unless there is exactly one box, because the next line takes the first.
    ASSERT_EQ(memory_platform::message_boxes().size(), 1u);
    const memory_platform::MessageBoxShown& shown = memory_platform::message_boxes()[0];
    EXPECT_EQ(shown.text, failure.text);
    EXPECT_EQ(shown.caption, "Error");
    EXPECT_EQ(shown.style, static_cast<UINT>(MB_OK));
    EXPECT_EQ(shown.owner, memory_platform::window().handle);
    // Counts the fills of the two ticks: 2 with a back buffer, 0 without.
    EXPECT_EQ(static_cast<int>(fill_values().size()), failure.fills);
}

TEST_F(ColourFlash, EveryFailingStepShowsItsOwnBox)
{
    // These three can fail in one run because none of them removes the DirectDraw object. A
    // failure to create that object would skip them all and leave one box.
    memory_platform::fail(SetUpStep::cooperative_level);
    memory_platform::fail(SetUpStep::display_mode);
    memory_platform::fail(SetUpStep::create_surface);
    run(1);
    std::vector<std::string> texts;
    for (const memory_platform::MessageBoxShown& shown : memory_platform::message_boxes()) {
        texts.push_back(shown.caption + ": " + shown.text);
    }
    // The boxes appear in the order of the steps, whatever happened to the step before.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Error: SetCooperativeLevel Failed",
                                        "Error: SetDisplayMode Failed",
                                        "Error: CreateSurface Failed"}));
}

TEST_F(ColourFlash, FillValuesAreTheDrawsAfterSeedingWithTheClock)
{
    std::time_t second = 0;
    // Started again if the clock moved on to the next second during the run.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Called by hand because GoogleTest runs it only once per test; without it the fills of a
        // repeated attempt would be added to those of the last.
        SetUp();
        second = std::time(nullptr);
        run(40);
        // The program reads the clock between these two readings. If both give the same second,
        // that second was its seed.
        if (std::time(nullptr) == second) {
            break;
        }
    }
    std::vector<int> expected;
    // The program seeds once in the set-up and draws once per tick, so 40 ticks use the first 40
    // draws, each reduced modulo 16 as in flash_colour: a draw of 35 fills with 3.
    for (const int draw : harness::draws_after_seed(second, 40)) {
        expected.push_back(draw % 16);
    }
    EXPECT_EQ(fill_values(), expected);
}

TEST_F(ColourFlash, EachTickFillsTheWholeBackBufferAndThenFlipsIt)
{
    // Lies outside the fill values 0 to 15, so a pixel the fill missed cannot be taken for a
    // filled one.
    const std::uint16_t unfilled = 0xBEEF;
    std::vector<bool> shown_at_once;
    run(5, [&](int tick) {
        // The callback runs before its tick and so sees the result of the one before. Tick 1 has
        // none, which is why five ticks give four results.
        if (tick > 1) {
            // The tick before: its one value covers the whole screen.
            const std::vector<std::uint16_t>& screen = memory_platform::visible_pixels();
            // The latest fill recorded so far, the one that the last flip brought to the screen.
            const std::uint16_t value = static_cast<std::uint16_t>(fill_values().back());
            shown_at_once.push_back(std::all_of(
                screen.begin(), screen.end(), [&](std::uint16_t p) { return p == value; }));
        }
        // Marked only after the check, so that the coming tick has to overwrite the whole buffer
        // again before it is flipped.
        memory_platform::mark_back_buffer(unfilled);
    });
    EXPECT_EQ(shown_at_once, std::vector<bool>(4, true));
    // Without this an empty screen would pass, as all_of is true for an empty range.
    EXPECT_EQ(memory_platform::visible_pixels().size(), 800u * 600u);

    std::vector<std::string> drawing;
    for (const std::string& call : memory_platform::calls()) {
        if (call.rfind("Blt", 0) == 0 || call.rfind("Flip", 0) == 0) {
            // Four characters reduce each call to "Blt " or "Flip", dropping the arguments, so
            // that only the alternation is compared.
            drawing.push_back(call.substr(0, 4));
        }
    }
    EXPECT_EQ(drawing,
              (std::vector<std::string>{
                  "Blt ", "Flip", "Blt ", "Flip", "Blt ", "Flip", "Blt ", "Flip", "Blt ", "Flip"}));
    // Sixteen values are possible, 0 to 15, whatever second seeded this run.
    for (const int value : fill_values()) {
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 16);
    }
}

TEST_F(ColourFlash, WithoutAWindowItSaysSoAndFails)
{
    // With every window refused there is no loop to enter, so no number of ticks is set, and the
    // capture must already be on when WinMain writes its message.
    memory_platform::refuse_windows();
    ::testing::internal::CaptureStderr();
    const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    EXPECT_NE(errors.find("no window"), std::string::npos) << errors;
}

}  // namespace
