// sdl_windows: windows, messages, timers and device contexts on SDL2.
// Each window keeps its client area as pixels in memory; a device context
// draws there, and releasing it shows only the rectangles that changed.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "drawing.h"
#include "sdl_platform.h"

namespace {

struct Timer {
    UINT period_ms = 0;
    Uint64 deadline_ns = 0;
};

}  // namespace

struct WindowObject {
    WNDPROC procedure = nullptr;
    UINT class_style = 0;
    HBRUSH background = nullptr;
    SDL_Window* window = nullptr;
    Framebuffer client;
    SDL_Surface* client_surface = nullptr;  // the client's pixels, as SDL sees them
    SDL_Surface* display_surface = nullptr;
    std::map<UINT_PTR, Timer> timers;
    bool alive = true;
};

namespace {

struct RegisteredClass {
    WNDCLASSEXA record{};
    std::string name;
};

constexpr int default_width = 640;
constexpr int default_height = 480;

std::map<std::string, RegisteredClass> classes;
// Windows are kept after they are destroyed, so that a late message for one
// can still be recognised and dropped.
std::vector<std::unique_ptr<WindowObject>> windows;
std::deque<MSG> posted;
bool video_started = false;
Display* x11_display = nullptr;  // set when the windows are on an X display

Uint64 now_ns()
{
    static const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 count = SDL_GetPerformanceCounter();
    return count / frequency * 1'000'000'000u + count % frequency * 1'000'000'000u / frequency;
}

HWND find_window(Uint32 sdl_id)
{
    for (auto& window : windows) {
        if (window->alive && SDL_GetWindowID(window->window) == sdl_id) {
            return window.get();
        }
    }
    return nullptr;
}

std::uint32_t background_colour(HWND window)
{
    return window->background != nullptr ? window->background->colour : white;
}

// Copies rectangles of the client area (or the display surface) to the screen.
void present(HWND window, const std::vector<SDL_Rect>& areas)
{
    SDL_Surface* screen = SDL_GetWindowSurface(window->window);
    if (screen == nullptr || areas.empty()) {
        return;
    }
    if (window->display_surface != nullptr) {
        SDL_BlitSurface(window->display_surface, nullptr, screen, nullptr);
        SDL_UpdateWindowSurface(window->window);
        return;
    }
    Framebuffer& client = window->client;
    if (window->client_surface == nullptr ||
        window->client_surface->pixels != client.pixels.data() ||
        window->client_surface->w != client.width || window->client_surface->h != client.height) {
        SDL_FreeSurface(window->client_surface);
        window->client_surface = SDL_CreateRGBSurfaceWithFormatFrom(client.pixels.data(),
                                                                    client.width,
                                                                    client.height,
                                                                    32,
                                                                    client.width * 4,
                                                                    SDL_PIXELFORMAT_RGB888);
        if (window->client_surface == nullptr) {
            return;
        }
    }
    // One rectangle around all the changes: for the ball, the square erased
    // and the square drawn overlap almost wholly.
    SDL_Rect changed = areas.front();
    for (const SDL_Rect& area : areas) {
        SDL_UnionRect(&changed, &area, &changed);
    }
    SDL_Rect target = changed;
    SDL_BlitSurface(window->client_surface, &changed, screen, &target);
    SDL_UpdateWindowSurfaceRects(window->window, &changed, 1);
}

void present_all(HWND window)
{
    present(window, {SDL_Rect{0, 0, window->client.width, window->client.height}});
}

// A new size: with the class styles CS_HREDRAW or CS_VREDRAW the whole client
// area is painted with the class background, otherwise only the new part.
void resize_client(HWND window, int width, int height)
{
    Framebuffer kept = window->client;
    window->client.resize(width, height, background_colour(window));
    if ((window->class_style & (CS_HREDRAW | CS_VREDRAW)) == 0) {
        for (int y = 0; y < std::min(kept.height, height); ++y) {
            for (int x = 0; x < std::min(kept.width, width); ++x) {
                window->client
                    .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)] = kept.at(x, y);
            }
        }
    }
    present_all(window);
}

void post(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    posted.push_back({window, message, wParam, lParam, SDL_GetTicks(), {}});
}

// Turns one SDL event into the messages it means, if any.
void take_event(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        for (auto& window : windows) {
            if (window->alive) {
                post(window.get(), WM_CLOSE);
            }
        }
    } else if (event.type == SDL_WINDOWEVENT) {
        HWND window = find_window(event.window.windowID);
        if (window == nullptr) {
            return;
        }
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            post(window, WM_CLOSE);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const int width = event.window.data1;
            const int height = event.window.data2;
            if (width != window->client.width || height != window->client.height) {
                resize_client(window, width, height);
                post(window,
                     WM_SIZE,
                     0,
                     static_cast<LPARAM>((static_cast<unsigned>(height) << 16) |
                                         static_cast<unsigned>(width)));
            }
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            present_all(window);
            break;
        default:
            break;
        }
    } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F4 &&
               (event.key.keysym.mod & KMOD_ALT) != 0) {
        // The system's close keystroke.
        if (HWND window = find_window(event.key.windowID)) {
            post(window, WM_CLOSE);
        }
    }
}

// The timer whose tick is due first, across all windows.
bool earliest_timer(HWND& window, UINT_PTR& id, Uint64& deadline)
{
    bool found = false;
    for (auto& candidate : windows) {
        if (!candidate->alive) {
            continue;
        }
        for (const auto& [timer_id, timer] : candidate->timers) {
            if (!found || timer.deadline_ns < deadline) {
                found = true;
                window = candidate.get();
                id = timer_id;
                deadline = timer.deadline_ns;
            }
        }
    }
    return found;
}

}  // namespace

namespace {

// Waits until the display has something to say, or the time is up (-1: no
// limit). On an X display this waits on its connection and lets SDL read the
// events only when there are some: SDL's own wait asks the display for
// pending events over and over, which costs more than the ball's drawing.
void wait_for_events(int limit_ms)
{
    SDL_Event event;
    if (x11_display == nullptr) {
        if (limit_ms < 0 ? SDL_WaitEvent(&event) != 0
                         : SDL_WaitEventTimeout(&event, limit_ms) != 0) {
            take_event(event);
        }
        return;
    }
    if (XEventsQueued(x11_display, QueuedAlready) == 0) {
        pollfd connection = {ConnectionNumber(x11_display), POLLIN, 0};
        if (poll(&connection, 1, limit_ms) == 0) {
            return;
        }
    }
    SDL_PumpEvents();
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

}  // namespace

namespace sdl_platform {

bool start_video()
{
    if (video_started) {
        return true;
    }
    // A window surface in plain memory: far cheaper than one behind OpenGL
    // for an animation that changes a few small squares.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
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

SDL_Window* sdl_window(HWND window)
{
    return window != nullptr && window->alive ? window->window : nullptr;
}

void show_display_surface(HWND window, SDL_Surface* surface)
{
    if (window == nullptr || !window->alive) {
        return;
    }
    window->display_surface = surface;
    present_all(window);
}

}  // namespace sdl_platform

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* window_class)
{
    if (window_class == nullptr || window_class->lpszClassName == nullptr ||
        window_class->lpfnWndProc == nullptr) {
        return 0;
    }
    RegisteredClass& kept = classes[window_class->lpszClassName];
    kept.name = window_class->lpszClassName;
    kept.record = *window_class;
    kept.record.lpszClassName = kept.name.c_str();
    return static_cast<ATOM>(classes.size());
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                            int width, int height, HWND, HMENU, HINSTANCE, LPVOID)
{
    auto found = classes.find(class_name != nullptr ? class_name : "");
    if (found == classes.end() || !sdl_platform::start_video()) {
        return nullptr;
    }
    const bool default_place = x == CW_USEDEFAULT;
    const bool default_size = width == CW_USEDEFAULT;
    const int client_width = default_size ? default_width : width;
    const int client_height = default_size ? default_height : height;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ((style & WS_THICKFRAME) != 0) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    const int anywhere = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    SDL_Window* sdl_window = SDL_CreateWindow(title != nullptr ? title : "",
                                              default_place ? anywhere : x,
                                              default_place ? anywhere : y,
                                              client_width,
                                              client_height,
                                              flags);
    if (sdl_window == nullptr) {
        return nullptr;
    }

    note_display(sdl_window);
    auto window = std::make_unique<WindowObject>();
    window->procedure = found->second.record.lpfnWndProc;
    window->class_style = found->second.record.style;
    window->background = found->second.record.hbrBackground;
    window->window = sdl_window;
    window->client.resize(client_width, client_height, background_colour(window.get()));
    HWND handle = window.get();
    windows.push_back(std::move(window));

    handle->procedure(handle, WM_CREATE, 0, 0);
    if (handle->alive && (style & WS_VISIBLE) != 0) {
        SDL_ShowWindow(sdl_window);
        present_all(handle);
    }
    return handle;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    if (window == nullptr || !window->alive) {
        return FALSE;
    }
    window->procedure(window, WM_DESTROY, 0, 0);
    window->alive = false;
    window->timers.clear();
    SDL_FreeSurface(window->client_surface);
    window->client_surface = nullptr;
    SDL_DestroyWindow(window->window);
    window->window = nullptr;
    return TRUE;
}

// Messages come first, then the display's events, then a timer tick that is
// due; only when there is none of these does it wait.
BOOL WINAPI GetMessageA(LPMSG message, HWND, UINT, UINT)
{
    for (;;) {
        SDL_Event event;
        while (video_started &&
               SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            take_event(event);
        }
        if (!posted.empty()) {
            *message = posted.front();
            posted.pop_front();
            return message->message == WM_QUIT ? FALSE : TRUE;
        }
        if (!video_started) {
            // No window was ever made: nothing but a posted message can come.
            SDL_Delay(1000);
            continue;
        }

        HWND window = nullptr;
        UINT_PTR id = 0;
        Uint64 deadline = 0;
        if (!earliest_timer(window, id, deadline)) {
            wait_for_events(-1);
            continue;
        }
        const Uint64 now = now_ns();
        if (deadline <= now) {
            // The next tick keeps to the period from this one's deadline; one
            // that fell behind by a whole period is not made up later.
            Timer& timer = window->timers[id];
            timer.deadline_ns += Uint64{timer.period_ms} * 1'000'000u;
            if (timer.deadline_ns <= now) {
                timer.deadline_ns = now + Uint64{timer.period_ms} * 1'000'000u;
            }
            *message = {window, WM_TIMER, id, 0, SDL_GetTicks(), {}};
            return TRUE;
        }
        wait_for_events(static_cast<int>((deadline - now + 999'999u) / 1'000'000u));
    }
}

BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    if (message->hwnd == nullptr || !message->hwnd->alive) {
        return 0;
    }
    return message->hwnd->procedure(
        message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

void WINAPI PostQuitMessage(int exit_code)
{
    post(nullptr, WM_QUIT, static_cast<WPARAM>(exit_code));
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC)
{
    if (window == nullptr || !window->alive) {
        return 0;
    }
    const UINT period_ms = std::max(period, 10u);
    window->timers[id] = {period_ms, now_ns() + Uint64{period_ms} * 1'000'000u};
    return id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id)
{
    if (window == nullptr || window->timers.erase(id) == 0) {
        return FALSE;
    }
    return TRUE;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR)
{
    // The window shows the desktop's own icon; the handle only has to exist.
    static char icon;
    return reinterpret_cast<HICON>(&icon);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR)
{
    static char cursor;  // SDL's default cursor is the arrow
    return reinterpret_cast<HCURSOR>(&cursor);
}

HDC WINAPI GetDC(HWND window)
{
    if (window == nullptr || !window->alive) {
        return nullptr;
    }
    auto* context = new DeviceContext;
    context->window = window;
    context->target = &window->client;
    context->brush = stock_brush(WHITE_BRUSH);
    return context;
}

int WINAPI ReleaseDC(HWND, HDC context)
{
    if (context == nullptr) {
        return 0;
    }
    if (context->window->alive) {
        std::vector<SDL_Rect> areas;
        for (const RECT& changed : context->changed) {
            areas.push_back({changed.left,
                             changed.top,
                             changed.right - changed.left,
                             changed.bottom - changed.top});
        }
        present(context->window, areas);
    }
    delete context;
    return 1;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rectangle)
{
    if (window == nullptr || !window->alive || rectangle == nullptr) {
        return FALSE;
    }
    *rectangle = {0, 0, window->client.width, window->client.height};
    return TRUE;
}
