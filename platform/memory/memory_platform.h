// memory_platform: the window services held in memory, for tests. Every
// service the programs call is written down in `calls()`; windows draw into
// framebuffers that tests read; tests set the client size, send messages,
// choose the buttons of message boxes and make the display set-up fail.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window_services.h"

namespace memory_platform {

// A fresh system: no classes, windows, timers, records or planned failures.
void reset();

// Every service asked so far, in order, e.g. "SetTimer 1 20" or "Flip 0".
const std::vector<std::string>& calls();

// --- Windows ---------------------------------------------------------------

// The client size of windows created from now on, and of the current window,
// which is then repainted with its class background as a resize would.
void set_client_size(int width, int height);
void refuse_windows();  // CreateWindowExA gives no window from now on

struct CreatedWindow {
    HWND handle = nullptr;
    DWORD extended_style = 0;
    std::string class_name;
    std::string title;
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HINSTANCE instance = nullptr;
    bool destroyed = false;
};
// The window created last (handle null when none was).
const CreatedWindow& window();
// The record of a registered class, with its texts kept alive by the platform.
const WNDCLASSEXA* registered_class(const std::string& name);

LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);  // to window()
std::uint32_t pixel(int x, int y);                                 // 0xRRGGBB of window()
int device_contexts_held();                                        // fetched, not released

// The message loop: GetMessageA gives what was posted, then `ticks` timer
// messages while a timer runs, then a close request for window(). After that
// nothing can come, and GetMessageA throws rather than wait forever.
// `before_tick` runs before each timer message with its number, 1 for the first.
void run_ticks_before_close(int ticks, std::function<void(int tick)> before_tick = {});

struct ActiveTimer {
    UINT_PTR id;
    UINT period;
};
std::vector<ActiveTimer> active_timers();

// --- Message boxes ------------------------------------------------------------

struct MessageBoxShown {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
};
const std::vector<MessageBoxShown>& message_boxes();
// The button that closes every box from now on (IDOK at first); any other
// value means that no box could be shown, and MessageBoxA then gives 0.
void answer_message_boxes(int button);

// --- The full-screen display -------------------------------------------------

enum class SetUpStep { create_object, cooperative_level, display_mode, create_surface };
void fail(SetUpStep step);  // that step returns an error from now on

// The surfaces' 16-bit pixels (empty before CreateSurface). The visible one is
// the screen: what the last Flip brought forward.
const std::vector<std::uint16_t>& visible_pixels();
const std::vector<std::uint16_t>& back_buffer_pixels();
// Fills the back buffer with a value that no fill of the programs gives.
void mark_back_buffer(std::uint16_t value);

}  // namespace memory_platform
