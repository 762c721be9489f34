// canvas_backend: the browser's screen for the stand-in. The program runs in
// the page's Web Worker; each surface is a canvas on the page, drawn from the
// pixels that present() sends, and the page's buttons are what the user does:
// a window's close button, the leave button of the full screen, the message
// box's OK and Cancel. The worker's side of each call is in web/site/runner.js.
#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "backend.h"

// What the page does, through the worker (web/site/runner.js, its `canvas` calls).
#define CANVAS_CALL(name) __attribute__((import_module("canvas"), import_name(#name)))
extern "C" {
CANVAS_CALL(open)
void canvas_open(int surface, const char* title, int width, int height, int resizable);
CANVAS_CALL(show) void canvas_show(int surface);
CANVAS_CALL(close) void canvas_close(int surface);
CANVAS_CALL(present)
void canvas_present(int surface, const std::uint32_t* pixels, int width, int height, int left,
                    int top, int right, int bottom);
CANVAS_CALL(full_screen) int canvas_full_screen(int surface, int width, int height);
// These two wait (the program sleeps until the page answers).
CANVAS_CALL(wait)
int canvas_wait(double limit_ms, int* surface);  // 0: the time is up, 1: close requested
CANVAS_CALL(message_box)
int canvas_message_box(const char* text, const char* caption, int ok_cancel, int information);
}
#undef CANVAS_CALL

namespace {

// A window's size when the program leaves the choice to the system, as on the desktop.
constexpr backend::Size default_size = {640, 480};

std::map<backend::SurfaceId, backend::Size> surfaces;
backend::SurfaceId next_surface = 1;

}  // namespace

namespace backend {

SurfaceId open_surface(const std::string& title, Size size, bool resizable)
{
    const Size opened = size.width > 0 && size.height > 0 ? size : default_size;
    const SurfaceId id = next_surface++;
    surfaces[id] = opened;
    canvas_open(id, title.c_str(), opened.width, opened.height, resizable ? 1 : 0);
    return id;
}

void show_surface(SurfaceId surface)
{
    if (surfaces.contains(surface)) {
        canvas_show(surface);
    }
}

void close_surface(SurfaceId surface)
{
    if (surfaces.erase(surface) > 0) {
        canvas_close(surface);
    }
}

Size client_size(SurfaceId surface)
{
    auto found = surfaces.find(surface);
    return found == surfaces.end() ? Size{} : found->second;
}

void present(SurfaceId surface, const std::uint32_t* pixels, Size size, Area changed)
{
    // Only what lies on both the pixels and the canvas is sent.
    auto found = surfaces.find(surface);
    if (found == surfaces.end()) {
        return;
    }
    changed.left = std::max(changed.left, 0);
    changed.top = std::max(changed.top, 0);
    changed.right = std::min({changed.right, size.width, found->second.width});
    changed.bottom = std::min({changed.bottom, size.height, found->second.height});
    if (changed.left >= changed.right || changed.top >= changed.bottom) {
        return;
    }
    canvas_present(surface,
                   pixels,
                   size.width,
                   size.height,
                   changed.left,
                   changed.top,
                   changed.right,
                   changed.bottom);
}

Clock::time_point now() { return Clock::now(); }

Event wait_for_event(Clock::time_point deadline)
{
    double limit_ms = -1;  // no limit
    if (deadline != Clock::time_point::max()) {
        const auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now());
        limit_ms = std::max(0.0, left.count());
    }
    int surface = no_surface;
    if (canvas_wait(limit_ms, &surface) == 1) {
        return {Event::Kind::close_requested, surface, {}};
    }
    return {};
}

Answer show_message_box(SurfaceId, const std::string& text, const std::string& caption,
                        Buttons buttons, Icon icon)
{
    switch (canvas_message_box(text.c_str(),
                               caption.c_str(),
                               buttons == Buttons::ok_cancel ? 1 : 0,
                               icon == Icon::information ? 1 : 0)) {
    case 0:
        return Answer::ok;
    case 1:
        return Answer::cancel;
    default:
        return Answer::not_shown;
    }
}

// The page shows the surface as its whole "screen", scaled to fit, at
// exactly the size asked for; the depth is the pixels' own.
bool switch_display_mode(SurfaceId surface, Size size, int)
{
    auto found = surfaces.find(surface);
    if (found == surfaces.end() || size.width <= 0 || size.height <= 0) {
        return false;
    }
    found->second = size;
    return canvas_full_screen(surface, size.width, size.height) != 0;
}

}  // namespace backend
