// backend: the little that the window stand-in needs from the place it runs
// in. The stand-in (stand_in/) does everything the programs see: classes,
// windows, messages, timers, drawing, DirectDraw. A backend only puts pixels
// on a screen, says what the user did, and shows message boxes. Each backend
// is a library of its own, chosen when a program is linked: sdl/ for the
// desktop, memory/ for the tests.
//
// All calls come from the program's one thread. Nothing here may throw into
// the stand-in except where a backend for tests chooses to.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace backend {

using Clock = std::chrono::steady_clock;

// A surface is one window's pixels on the screen, named by the backend's number.
using SurfaceId = int;
constexpr SurfaceId no_surface = -1;

struct Size {
    int width = 0;
    int height = 0;
};

// A rectangle of pixels; the right and bottom edges lie outside it.
struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Opens a hidden surface with this title. A size of 0 x 0 lets the backend
// choose. Gives no_surface when there is no screen to open it on.
SurfaceId open_surface(const std::string& title, Size size, bool resizable);
void show_surface(SurfaceId surface);
void close_surface(SurfaceId surface);

// The size of the surface's pixels as they are now; the screen may have
// given it another size than the one asked for.
Size client_size(SurfaceId surface);

// Puts the changed area of these pixels on the screen. `pixels` holds
// size.width * size.height colours 0xRRGGBB, row by row from the top left.
void present(SurfaceId surface, const std::uint32_t* pixels, Size size, Area changed);

// What the user did. For close_requested, no_surface means every surface
// (the whole program was asked to end).
struct Event {
    enum class Kind {
        none,             // the deadline came first
        close_requested,  // the close button, the close keystroke, or the system
        resized,          // `size` is the new size of the surface's pixels
        exposed,          // the screen lost the surface's pixels: present them all again
    };
    Kind kind = Kind::none;
    SurfaceId surface = no_surface;
    Size size;
};

// The time that deadlines are measured in.
Clock::time_point now();

// Gives the next event, waiting for one until the deadline at most
// (Clock::time_point::max(): no limit).
Event wait_for_event(Clock::time_point deadline);

enum class Buttons { ok, ok_cancel };
enum class Icon { none, information };
enum class Answer { ok, cancel, not_shown };

// Shows a message box and waits until it is closed. Cancel, Esc and the close
// button all give cancel; not_shown when no box could be shown. `owner` may be
// no_surface.
Answer show_message_box(SurfaceId owner, const std::string& text, const std::string& caption,
                        Buttons buttons, Icon icon);

// Makes the surface cover the whole screen in this display mode. True only
// when the screen really shows `size` pixels afterwards; otherwise the screen
// keeps its mode and the surface covers it as it is (client_size tells how
// large). The pixels presented stay 0xRRGGBB: a screen of another depth than
// `bits_per_pixel` shows them as near as it can.
bool switch_display_mode(SurfaceId surface, Size size, int bits_per_pixel);

}  // namespace backend
