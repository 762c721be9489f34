// stand_in: what the stand-in's own files share, and what a backend for tests
// may look at: the windows, their pixels, their timers, the full-screen
// surfaces, and a log of every service the program asked for.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "window_services.h"

// Colours are 0xRRGGBB, red in the high byte.
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;

// The pixels of one client area, row by row from the top-left corner.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    void resize(int new_width, int new_height, std::uint32_t colour);
    std::uint32_t at(int x, int y) const;
    backend::Size size() const { return {width, height}; }
};

struct BrushObject {
    std::uint32_t colour;
};

// A device context for a client area: its pixels, the current brush and the
// areas changed since it was fetched. The pen is always black, 1 pixel wide.
struct DeviceContext {
    HWND window = nullptr;
    Framebuffer* target = nullptr;
    HBRUSH brush = nullptr;
    std::vector<RECT> changed;
};

struct Timer {
    UINT period_ms = 0;
    backend::Clock::time_point deadline;
};

struct WindowObject {
    // As the program created it.
    WNDCLASSEXA window_class{};
    std::string class_name;
    std::string title;
    DWORD extended_style = 0;
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HINSTANCE instance = nullptr;

    backend::SurfaceId surface = backend::no_surface;
    Framebuffer client;
    // Set once the window shows the full-screen display instead of its client
    // area: what the display's visible surface holds, as colours.
    std::unique_ptr<Framebuffer> display;
    std::map<UINT_PTR, Timer> timers;
    std::vector<std::unique_ptr<DeviceContext>> contexts;  // fetched, not yet released
    bool alive = true;
};

namespace stand_in {

// A fresh system: no classes, windows, messages or full-screen display.
void reset();

// Every service the program asks for can be told to a watcher as it is
// asked, e.g. "SetTimer 1 20": the backend for tests writes them down, the
// benchmarks time them. Nothing is told while no watcher is set.
using CallWatcher = void (*)(const std::string& call);
void watch_calls(CallWatcher watcher);
bool watching();
void log_call(const std::string& call);

// Windows are kept after they are destroyed, so that a late message for one
// can still be recognised and dropped. The newest is last.
const std::vector<std::unique_ptr<WindowObject>>& windows();
const WNDCLASSEXA* registered_class(const std::string& name);
HWND window_of(backend::SurfaceId surface);  // null when no live window has it

// The client area has a new size: repaint it (all of it with the class
// styles CS_HREDRAW or CS_VREDRAW, otherwise only the new part), show it and
// tell the window procedure with WM_SIZE.
void resize_client(HWND window, backend::Size size);

// Shows the whole window: its client area, or the full-screen display.
void present_all(HWND window);

HBRUSH stock_brush(int which);
std::string brush_name(HBRUSH brush);  // "white brush", "gray brush", ...

// The full-screen display. Tests can make a set-up step that the backend has
// no part in fail: object and surface creation then give nothing, while the
// cooperative level still takes its window, so that the later steps can fail
// or not on their own. (The display mode fails when the backend cannot
// switch it.)
enum class SetUpStep { create_object, cooperative_level, create_surface };
void fail(SetUpStep step);
void reset_display();
// The raw 16-bit pixels of the primary (visible) surface and of its back
// buffer; null before CreateSurface.
std::vector<std::uint16_t>* visible_pixels();
std::vector<std::uint16_t>* back_buffer_pixels();

}  // namespace stand_in
