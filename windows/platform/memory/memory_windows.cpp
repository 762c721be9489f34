// memory_windows: the window, message, timer and message-box services held in
// memory. One window procedure call at a time, on the caller's thread.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>

#include "drawing.h"
#include "memory_platform.h"
#include "memory_state.h"

// Plays the part of the desktop for one program: every window, class, timer, device context and
// message box lives in a single state reached through desk(), and most services write themselves
// into its call log. Control runs through the program's own message loop, where GetMessageA makes
// up the next message and DispatchMessageA hands it to the window procedure. Timer ticks come
// first, then one close request, which DefWindowProcA turns into DestroyWindow. The program must
// answer WM_DESTROY with PostQuitMessage, or the loop ends in an exception. Call reset() before
// each run, since the state outlives it.
struct WindowObject {
    WNDPROC procedure = nullptr;
    UINT class_style = 0;
    HBRUSH background = nullptr;
    Framebuffer client;
    std::map<UINT_PTR, UINT> timers;
    bool alive = true;
};

namespace memory_platform {
namespace {

// The record's class name points into the string kept beside it; map entries do not move, so that
// pointer lasts while the class is kept.
struct RegisteredClass {
    WNDCLASSEXA record{};
    std::string name;
};

struct System {
    std::vector<std::string> calls;
    std::map<std::string, RegisteredClass> classes;
    // Destroyed windows stay here until the next reset, so an old handle can still be asked
    // whether it is alive.
    std::vector<std::unique_ptr<WindowObject>> windows;
    CreatedWindow last_window;
    bool refuse_windows = false;
    int client_width = 640;
    int client_height = 480;
    std::deque<MSG> posted;
    int ticks_left = 0;
    int ticks_given = 0;
    std::function<void(int)> before_tick;
    bool close_sent = false;
    std::vector<MessageBoxShown> boxes;
    int box_answer = IDOK;
    std::vector<std::unique_ptr<DeviceContext>> contexts;
};

System& desk()
{
    static System state;
    return state;
}

// Uses the background brush of the window's class, or white when the class has none. No message is
// sent to the window.
void repaint(HWND window)
{
    window->client.resize(desk().client_width,
                          desk().client_height,
                          window->background != nullptr ? window->background->colour : white);
}

}  // namespace

void record_call(const std::string& call) { desk().calls.push_back(call); }

void reset()
{
    desk() = System{};
    // Drawing calls go into the same log as the window services, so their order relative to each
    // other can be checked.
    drawing_recorder = [](const std::string& call) { record_call(call); };
    reset_display();
}

const std::vector<std::string>& calls() { return desk().calls; }

// The size is stored even without a window, and then applies to the next one created. A living
// window is changed at once, without a message.
void set_client_size(int width, int height)
{
    desk().client_width = width;
    desk().client_height = height;
    HWND window = desk().last_window.handle;
    if (window != nullptr && window->alive) {
        if ((window->class_style & (CS_HREDRAW | CS_VREDRAW)) != 0) {
            repaint(window);
        } else {
            // The copy is needed because repaint() changes the client area in place; the part
            // common to both sizes is then put back.
            Framebuffer kept = window->client;
            repaint(window);
            for (int y = 0; y < std::min(kept.height, height); ++y) {
                for (int x = 0; x < std::min(kept.width, width); ++x) {
                    // Rows are laid out by the new width: at width 100, pixel (3, 2) goes to index
                    // 203, while at() reads the copy by its old width.
                    const int index = y * width + x;
                    window->client.pixels[static_cast<std::size_t>(index)] = kept.at(x, y);
                }
            }
        }
    }
}

void refuse_windows() { desk().refuse_windows = true; }

const CreatedWindow& window() { return desk().last_window; }

const WNDCLASSEXA* registered_class(const std::string& name)
{
    auto found = desk().classes.find(name);
    return found == desk().classes.end() ? nullptr : &found->second.record;
}

// Calls the procedure directly, past the queue and the call log; before creation or after
// destruction it throws.
LRESULT send(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = desk().last_window.handle;
    if (window == nullptr || !window->alive) {
        throw std::logic_error("there is no window to send the message to");
    }
    return window->procedure(window, message, wParam, lParam);
}

std::uint32_t pixel(int x, int y)
{
    HWND window = desk().last_window.handle;
    // Only the bounds are checked, not whether the window is alive, so the last picture can still
    // be read after the program has ended.
    if (window == nullptr || x < 0 || y < 0 || x >= window->client.width ||
        y >= window->client.height) {
        throw std::out_of_range("the pixel lies outside the client area");
    }
    return window->client.at(x, y);
}

// Contexts taken by GetDC and not yet given back; 0 means that each one was released.
int device_contexts_held() { return static_cast<int>(desk().contexts.size()); }

// The callback runs just before each tick is handed out and gets its number, counted from 1. Ticks
// are given only while the window has a timer.
void run_ticks_before_close(int ticks, std::function<void(int tick)> before_tick)
{
    desk().ticks_left = ticks;
    desk().ticks_given = 0;
    desk().before_tick = std::move(before_tick);
}

// Sorted by id. A destroyed window has none, as DestroyWindow clears them.
std::vector<ActiveTimer> active_timers()
{
    std::vector<ActiveTimer> timers;
    HWND window = desk().last_window.handle;
    if (window != nullptr) {
        for (const auto& [id, period] : window->timers) {
            timers.push_back({id, period});
        }
    }
    return timers;
}

const std::vector<MessageBoxShown>& message_boxes() { return desk().boxes; }

void answer_message_boxes(int button) { desk().box_answer = button; }

}  // namespace memory_platform

using memory_platform::desk;
using memory_platform::record_call;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* window_class)
{
    const std::string name = window_class->lpszClassName;
    record_call("RegisterClassExA " + name);
    auto& kept = desk().classes[name];
    kept.name = name;
    kept.record = *window_class;
    // The copied record still points at the caller's string, which may not live as long, so it is
    // turned to our own copy.
    kept.record.lpszClassName = kept.name.c_str();
    // The count is at least 1 here, and so never the 0 that stands for failure.
    return static_cast<ATOM>(desk().classes.size());
}

HWND WINAPI CreateWindowExA(DWORD extended_style, LPCSTR class_name, LPCSTR title, DWORD style,
                            int x, int y, int width, int height, HWND, HMENU, HINSTANCE instance,
                            LPVOID)
{
    record_call(std::string("CreateWindowExA ") + class_name + " \"" + title + "\"");
    auto found = desk().classes.find(class_name);
    if (desk().refuse_windows || found == desk().classes.end()) {
        return nullptr;
    }
    auto window = std::make_unique<WindowObject>();
    window->procedure = found->second.record.lpfnWndProc;
    window->class_style = found->second.record.style;
    window->background = found->second.record.hbrBackground;
    HWND handle = window.get();
    desk().windows.push_back(std::move(window));
    // The window is made known and painted before WM_CREATE, so a handler that takes a device
    // context or asks for the client area finds it ready. Position and size are only recorded; the
    // client size comes from set_client_size().
    desk().last_window = {
        handle, extended_style, class_name, title, style, x, y, width, height, instance, false};
    // Each new window gets a close request of its own.
    desk().close_sent = false;
    memory_platform::repaint(handle);
    handle->procedure(handle, WM_CREATE, 0, 0);
    return handle;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    if (window == nullptr || !window->alive) {
        return FALSE;
    }
    record_call("DestroyWindow");
    // The window is still alive during WM_DESTROY, so its handler can stop timers and release
    // contexts; only then is it marked dead.
    window->procedure(window, WM_DESTROY, 0, 0);
    window->alive = false;
    window->timers.clear();
    if (window == desk().last_window.handle) {
        desk().last_window.destroyed = true;
    }
    return TRUE;
}

// With two ticks asked for and a timer set, the loop sees WM_TIMER, WM_TIMER, WM_CLOSE and then
// the posted WM_QUIT, which gives FALSE. No time passes: timer periods are ignored, and the ticks
// go to the lowest timer id.
BOOL WINAPI GetMessageA(LPMSG message, HWND, UINT, UINT)
{
    auto& state = desk();
    *message = MSG{};
    HWND window = state.last_window.handle;
    // Posted messages go first, so a quit ends the loop even when ticks are left.
    if (!state.posted.empty()) {
        *message = state.posted.front();
        state.posted.pop_front();
    } else if (state.ticks_left > 0 && window != nullptr && window->alive &&
               !window->timers.empty()) {
        --state.ticks_left;
        ++state.ticks_given;
        if (state.before_tick) {
            state.before_tick(state.ticks_given);
        }
        *message = {window, WM_TIMER, window->timers.begin()->first, 0, 0, {}};
    } else if (window != nullptr && window->alive && !state.close_sent) {
        state.close_sent = true;
        *message = {window, WM_CLOSE, 0, 0, 0, {}};
    } else {
        // A program that ignores the close request or never posts a quit fails its test here
        // instead of hanging.
        throw std::logic_error("GetMessageA would wait forever: no message can come");
    }
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    // A message whose window died after it was fetched is dropped, as is one without a window.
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
    record_call("PostQuitMessage " + std::to_string(exit_code));
    // The quit waits in the queue until the next GetMessageA, so the current handler finishes
    // first; the exit code travels in wParam.
    desk().posted.push_back({nullptr, WM_QUIT, static_cast<WPARAM>(exit_code), 0, 0, {}});
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC)
{
    record_call("SetTimer " + std::to_string(id) + " " + std::to_string(period));
    if (window == nullptr || !window->alive) {
        return 0;
    }
    // An id already in use keeps one timer and takes the new period. The callback argument is
    // ignored: ticks arrive only as WM_TIMER.
    window->timers[id] = period;
    return id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id)
{
    record_call("KillTimer " + std::to_string(id));
    if (window == nullptr || window->timers.erase(id) == 0) {
        return FALSE;
    }
    return TRUE;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name)
{
    // A stock icon is named by a small number in place of a string pointer, so the value is logged
    // as a number and never read as text.
    const auto number = reinterpret_cast<std::uintptr_t>(name);
    record_call("LoadIconA " + std::to_string(number));
    // The address serves only as a handle that is not null; nothing may be read through it.
    static char icon;
    return reinterpret_cast<HICON>(&icon);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name)
{
    const auto number = reinterpret_cast<std::uintptr_t>(name);
    record_call("LoadCursorA " + std::to_string(number));
    static char cursor;
    return reinterpret_cast<HCURSOR>(&cursor);
}

HDC WINAPI GetDC(HWND window)
{
    record_call("GetDC");
    if (window == nullptr || !window->alive) {
        return nullptr;
    }
    auto context = std::make_unique<DeviceContext>();
    context->window = window;
    // The context draws straight into the window's client area, so pixel() sees each change at
    // once.
    context->target = &window->client;
    context->brush = stock_brush(WHITE_BRUSH);
    HDC handle = context.get();
    desk().contexts.push_back(std::move(context));
    return handle;
}

int WINAPI ReleaseDC(HWND, HDC context)
{
    record_call("ReleaseDC");
    auto& contexts = desk().contexts;
    for (auto held = contexts.begin(); held != contexts.end(); ++held) {
        // Erasing frees the context, so the handle is dead afterwards and a second release gives
        // 0.
        if (held->get() == context) {
            contexts.erase(held);
            return 1;
        }
    }
    return 0;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rectangle)
{
    record_call("GetClientRect");
    if (window == nullptr || !window->alive) {
        return FALSE;
    }
    *rectangle = {0, 0, window->client.width, window->client.height};
    return TRUE;
}

// Returns at once with the prepared answer, the same for every box until it is changed. The box is
// recorded even when the answer is 0, which stands for one that could not be shown.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    record_call(std::string("MessageBoxA ") + caption + ": " + text);
    desk().boxes.push_back({owner, text, caption, style});
    return desk().box_answer;
}
