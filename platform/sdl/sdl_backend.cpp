// sdl_backend: the desktop's screen for the stand-in: each surface is an SDL2
// window whose pixels are kept in plain memory, and its events are what the
// user does. Message boxes are in gtk_message_box.cpp.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdlib>
#include <map>
#include <string>

#include "backend.h"

namespace {

struct SdlSurface {
    SDL_Window* window = nullptr;
    SDL_Surface* pixels = nullptr;  // the stand-in's pixels, as SDL sees them
};

// A window's size when the program leaves the choice to the system.
constexpr int default_width = 640;
constexpr int default_height = 480;

std::map<backend::SurfaceId, SdlSurface> surfaces;
backend::SurfaceId next_surface = 1;
bool video_started = false;
Display* x11_display = nullptr;  // set when the windows are on an X display

// Wayland needs XDG_RUNTIME_DIR to find the compositor (unless WAYLAND_DISPLAY
// is a full path); without it, trying Wayland only ends in a warning of the
// Wayland library on standard error.
bool wayland_reachable()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (runtime != nullptr && *runtime != '\0') || (wayland != nullptr && *wayland == '/');
}

// Starts SDL's video on a real display; false when there is none to be had.
bool start_video()
{
    if (video_started) {
        return true;
    }
    // A window surface in plain memory: far cheaper than one behind OpenGL
    // for an animation that changes a few small squares.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (!wayland_reachable()) {
        // SDL_VIDEODRIVER in the environment still comes first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video_started = true;
    return true;
}

void note_display(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (x11_display == nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11) {
        x11_display = info.info.x11.display;
    }
}

backend::SurfaceId surface_of(Uint32 sdl_id)
{
    for (const auto& [id, surface] : surfaces) {
        if (SDL_GetWindowID(surface.window) == sdl_id) {
            return id;
        }
    }
    return backend::no_surface;
}

SDL_Window* window_of(backend::SurfaceId surface)
{
    auto found = surfaces.find(surface);
    return found == surfaces.end() ? nullptr : found->second.window;
}

// The event as the stand-in knows it; kind none for every other one.
backend::Event translate(const SDL_Event& event)
{
    using Kind = backend::Event::Kind;
    if (event.type == SDL_QUIT) {
        return {Kind::close_requested, backend::no_surface, {}};
    }
    if (event.type == SDL_WINDOWEVENT) {
        const backend::SurfaceId surface = surface_of(event.window.windowID);
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return {Kind::close_requested, surface, {}};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return {Kind::resized, surface, {event.window.data1, event.window.data2}};
        case SDL_WINDOWEVENT_EXPOSED:
            return {Kind::exposed, surface, {}};
        default:
            break;
        }
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F4 &&
        (event.key.keysym.mod & KMOD_ALT) != 0) {
        // The system's close keystroke.
        return {Kind::close_requested, surface_of(event.key.windowID), {}};
    }
    return {};
}

// The longest wait on the display without a look at SDL's own events: SIGTERM
// and SIGINT only set a flag, which SDL turns into its quit event when it
// pumps, and a signal that comes while the program is drawing, not waiting,
// does not cut the wait short.
constexpr int longest_wait_ms = 100;

// Waits until the display has something to say, or the time is up (-1: no
// limit), then lets SDL read what came. On an X display this waits on its
// connection: SDL's own wait asks the display for pending events over and
// over, which costs more than the ball's drawing.
void wait_on_display(int limit_ms)
{
    if (limit_ms < 0 || limit_ms > longest_wait_ms) {
        limit_ms = longest_wait_ms;
    }
    if (x11_display == nullptr) {
        SDL_WaitEventTimeout(nullptr, limit_ms);
        return;
    }
    if (XEventsQueued(x11_display, QueuedAlready) == 0) {
        pollfd connection = {ConnectionNumber(x11_display), POLLIN, 0};
        poll(&connection, 1, limit_ms);
    }
    SDL_PumpEvents();
}

}  // namespace

namespace backend {

SurfaceId open_surface(const std::string& title, Size size, bool resizable)
{
    if (!start_video()) {
        return no_surface;
    }
    const int width = size.width > 0 ? size.width : default_width;
    const int height = size.height > 0 ? size.height : default_height;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    const int anywhere = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), anywhere, anywhere, width, height, flags);
    if (window == nullptr) {
        return no_surface;
    }
    note_display(window);
    const SurfaceId id = next_surface++;
    surfaces[id] = {window, nullptr};
    return id;
}

void show_surface(SurfaceId surface)
{
    if (SDL_Window* window = window_of(surface)) {
        SDL_ShowWindow(window);
    }
}

void close_surface(SurfaceId surface)
{
    auto found = surfaces.find(surface);
    if (found == surfaces.end()) {
        return;
    }
    SDL_FreeSurface(found->second.pixels);
    SDL_DestroyWindow(found->second.window);
    surfaces.erase(found);
}

Size client_size(SurfaceId surface)
{
    Size size;
    if (SDL_Window* window = window_of(surface)) {
        SDL_GetWindowSize(window, &size.width, &size.height);
    }
    return size;
}

void present(SurfaceId surface, const std::uint32_t* pixels, Size size, Area changed)
{
    auto found = surfaces.find(surface);
    if (found == surfaces.end() || changed.left >= changed.right || changed.top >= changed.bottom) {
        return;
    }
    SdlSurface& shown = found->second;
    SDL_Surface* screen = SDL_GetWindowSurface(shown.window);
    if (screen == nullptr) {
        return;
    }
    // SDL reads the stand-in's pixels where they are; the wrapper is made
    // again only when they move or change size.
    void* data = const_cast<std::uint32_t*>(pixels);
    if (shown.pixels == nullptr || shown.pixels->pixels != data || shown.pixels->w != size.width ||
        shown.pixels->h != size.height) {
        SDL_FreeSurface(shown.pixels);
        shown.pixels = SDL_CreateRGBSurfaceWithFormatFrom(
            data, size.width, size.height, 32, size.width * 4, SDL_PIXELFORMAT_RGB888);
        if (shown.pixels == nullptr) {
            return;
        }
    }
    SDL_Rect area = {
        changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top};
    SDL_Rect target = area;
    SDL_BlitSurface(shown.pixels, &area, screen, &target);
    SDL_UpdateWindowSurfaceRects(shown.window, &target, 1);
}

Clock::time_point now() { return Clock::now(); }

Event wait_for_event(Clock::time_point deadline)
{
    for (;;) {
        SDL_Event event;
        while (video_started &&
               SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            const Event translated = translate(event);
            if (translated.kind != Event::Kind::none) {
                return translated;
            }
        }
        const Clock::time_point at = Clock::now();
        if (deadline <= at) {
            return {};
        }
        int limit_ms = -1;
        if (deadline != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - at);
            limit_ms =
                static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 1 << 30));
        }
        if (!video_started) {
            // No window was ever made: only the deadline can come.
            SDL_Delay(limit_ms < 0 ? 1000u : static_cast<Uint32>(limit_ms));
            continue;
        }
        wait_on_display(limit_ms);
    }
}

bool switch_display_mode(SurfaceId surface, Size size, int bits_per_pixel)
{
    SDL_Window* window = window_of(surface);
    if (window == nullptr || bits_per_pixel != 16) {
        return false;
    }
    const int display = SDL_GetWindowDisplayIndex(window);
    // Where no window manager places a full-screen window, it is placed here.
    SDL_Rect display_area;
    if (SDL_GetDisplayBounds(display, &display_area) == 0) {
        SDL_SetWindowPosition(window, display_area.x, display_area.y);
    }
    SDL_DisplayMode mode = {SDL_PIXELFORMAT_RGB565, size.width, size.height, 0, nullptr};
    SDL_SetWindowSize(window, mode.w, mode.h);
    if (SDL_SetWindowDisplayMode(window, &mode) != 0 ||
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        return false;
    }
    // SDL takes the nearest mode the screen has, which may be larger: only
    // the size asked for counts. The depth is the surfaces' own, shown as
    // near as the screen's depth allows.
    SDL_DisplayMode now_shown;
    if (SDL_GetCurrentDisplayMode(display, &now_shown) == 0 && now_shown.w == size.width &&
        now_shown.h == size.height) {
        return true;
    }
    // The screen keeps its mode; the surface still covers all of it.
    SDL_SetWindowFullscreen(window, 0);
    if (SDL_GetDesktopDisplayMode(display, &now_shown) == 0) {
        SDL_SetWindowSize(window, now_shown.w, now_shown.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return false;
}

}  // namespace backend
