// windows: window classes and windows, the message queue, timers and device
// contexts, the default window procedure and message boxes. Each window keeps
// its client area as pixels in memory; a device context draws there, and
// releasing it shows only the rectangle that changed.
#include <algorithm>
#include <deque>

#include "stand_in.h"

namespace {

// Keeps a small windowing system in one process: a single shared desktop record holds the
// registered classes, the windows and one message queue, and a backend supplies surfaces, events
// and the clock. A class must be registered before a window of it can be created. GetMessageA then
// drives the program by taking posted messages, due timer ticks or backend events, and
// DispatchMessageA hands each message to the procedure of its window. Some messages skip the
// queue: WM_CREATE, WM_SIZE and WM_DESTROY are direct calls into the window procedure. A destroyed
// window stays in the list, marked not alive, until reset.
struct Desktop {
    std::map<std::string, WNDCLASSEXA> classes;  // lpszClassName points at the key
    std::vector<std::unique_ptr<WindowObject>> windows;
    std::deque<MSG> posted;
};

// The state is built on the first call, so code that runs during static initialisation can use it
// too.
Desktop& desktop()
{
    static Desktop state;
    return state;
}

// Kept outside Desktop, so a watcher that is set stays set across reset.
stand_in::CallWatcher call_watcher = nullptr;

// The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; compare two times
// by unsigned subtraction.
DWORD milliseconds_now()
{
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(backend::now().time_since_epoch()).count());
}

std::uint32_t background_colour(HWND window)
{
    HBRUSH background = window->window_class.hbrBackground;
    return background != nullptr ? background->colour : white;
}

// The handle is a plain pointer that gets dereferenced here. That works for a destroyed window
// because its object stays in the list, but not for a handle kept across reset.
bool is_window(HWND window) { return window != nullptr && window->alive; }

// All windows share this one queue, so messages come out in posting order whatever their window. A
// null window is allowed and is used for WM_QUIT.
void post(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    desktop().posted.push_back({window, message, wParam, lParam, milliseconds_now(), {}});
}

// Turns what the user did into the messages it means.
void take_event(const backend::Event& event)
{
    using Kind = backend::Event::Kind;
    // A close request without a surface is meant for the whole program, so each living window gets
    // its own WM_CLOSE. Posting rather than calling the procedures keeps the window list from
    // changing during the loop.
    if (event.kind == Kind::close_requested && event.surface == backend::no_surface) {
        for (auto& window : desktop().windows) {
            if (window->alive) {
                post(window.get(), WM_CLOSE);
            }
        }
        return;
    }
    HWND window = stand_in::window_of(event.surface);
    // window_of finds living windows only, so an event that arrives late for a closed surface is
    // dropped here.
    if (window == nullptr) {
        return;
    }
    switch (event.kind) {
    case Kind::close_requested:
        post(window, WM_CLOSE);
        break;
    case Kind::resized:
        // A report of the size the window already has is ignored; otherwise its pixels would be
        // rebuilt and the program would get a WM_SIZE for no change.
        if (event.size.width != window->client.width ||
            event.size.height != window->client.height) {
            stand_in::resize_client(window, event.size);
        }
        break;
    case Kind::exposed:
        stand_in::present_all(window);
        break;
    case Kind::none:
        break;
    }
}

// The timer whose tick is due first, across all windows; null when none runs.
Timer* earliest_timer(HWND& window, UINT_PTR& id)
{
    // The result points into the window's own timer table, so the caller can move the deadline in
    // place. window and id are written only when a timer is found. The strict comparison means
    // that of two equal deadlines the one met first wins.
    Timer* earliest = nullptr;
    for (auto& candidate : desktop().windows) {
        if (!candidate->alive) {
            continue;
        }
        for (auto& [timer_id, timer] : candidate->timers) {
            if (earliest == nullptr || timer.deadline < earliest->deadline) {
                earliest = &timer;
                window = candidate.get();
                id = timer_id;
            }
        }
    }
    return earliest;
}

}  // namespace

namespace stand_in {

void reset()
{
    // The surfaces are closed first, because the assignment below destroys the window objects that
    // hold their ids.
    for (auto& window : desktop().windows) {
        if (window->alive) {
            backend::close_surface(window->surface);
        }
    }
    desktop() = Desktop{};
    reset_display();
}

void watch_calls(CallWatcher watcher) { call_watcher = watcher; }

bool watching() { return call_watcher != nullptr; }

void log_call(const std::string& call)
{
    if (call_watcher != nullptr) {
        call_watcher(call);
    }
}

const std::vector<std::unique_ptr<WindowObject>>& windows() { return desktop().windows; }

const WNDCLASSEXA* registered_class(const std::string& name)
{
    auto found = desktop().classes.find(name);
    return found == desktop().classes.end() ? nullptr : &found->second;
}

// Returns null for a surface that belongs to no living window.
HWND window_of(backend::SurfaceId surface)
{
    for (auto& window : desktop().windows) {
        if (window->alive && window->surface == surface) {
            return window.get();
        }
    }
    return nullptr;
}

// The Framebuffer object is changed in place, so device contexts that point at it still have the
// right target afterwards.
void resize_client(HWND window, backend::Size size)
{
    const Framebuffer kept = window->client;
    window->client.resize(size.width, size.height, background_colour(window));
    // With either redraw style the client area starts again as plain background. Without them the
    // part common to both sizes is copied back.
    if ((window->window_class.style & (CS_HREDRAW | CS_VREDRAW)) == 0) {
        for (int y = 0; y < std::min(kept.height, size.height); ++y) {
            for (int x = 0; x < std::min(kept.width, size.width); ++x) {
                // The index uses the new width, as the rows move when the width changes: going
                // from 4 to 6 pixels wide, the pixel at x 3, y 1 moves from index 7 to index 9.
                window->client
                    .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
                            static_cast<std::size_t>(x)] = kept.at(x, y);
            }
        }
    }
    present_all(window);
    const auto width = static_cast<unsigned>(size.width);
    const auto height = static_cast<unsigned>(size.height);
    // Called after the new pixels are in place, so the procedure may draw at once. The height goes
    // in the high 16 bits and the width in the low ones: 640 by 480 gives 480 * 65536 + 640 =
    // 31457920.
    window->window_class.lpfnWndProc(
        window, WM_SIZE, 0, static_cast<LPARAM>(height << 16 | (width & 0xFFFFu)));
}

void present_all(HWND window)
{
    // A window that has a display shows that picture in place of its client area.
    const Framebuffer& shown = window->display ? *window->display : window->client;
    backend::present(
        window->surface, shown.pixels.data(), shown.size(), {0, 0, shown.width, shown.height});
}

}  // namespace stand_in

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* window_class)
{
    if (window_class == nullptr || window_class->lpszClassName == nullptr ||
        window_class->lpfnWndProc == nullptr) {
        return 0;
    }
    const std::string name = window_class->lpszClassName;
    stand_in::log_call("RegisterClassExA " + name);
    auto& classes = desktop().classes;
    // Registering a name again replaces the class for windows created later; existing windows keep
    // the copy they took.
    auto kept = classes.insert_or_assign(name, *window_class).first;
    // The caller's string may not outlive the call, so the stored class points at the map's own
    // key, which stays put as other classes are added.
    kept->second.lpszClassName = kept->first.c_str();
    // The added 1 keeps a success apart from 0, which means failure.
    return static_cast<ATOM>(std::distance(classes.begin(), kept) + 1);
}

HWND WINAPI CreateWindowExA(DWORD extended_style, LPCSTR class_name, LPCSTR title, DWORD style,
                            int x, int y, int width, int height, HWND, HMENU, HINSTANCE instance,
                            LPVOID)
{
    const std::string name = class_name != nullptr ? class_name : "";
    const std::string text = title != nullptr ? title : "";
    stand_in::log_call("CreateWindowExA " + name + " \"" + text + "\"");
    const WNDCLASSEXA* window_class = stand_in::registered_class(name);
    if (window_class == nullptr) {
        return nullptr;
    }
    // The size asked for is taken as the client area's; with CW_USEDEFAULT
    // the backend chooses.
    const backend::Size asked =
        width == CW_USEDEFAULT ? backend::Size{} : backend::Size{width, height};
    const backend::SurfaceId surface =
        backend::open_surface(text, asked, (style & WS_THICKFRAME) != 0);
    if (surface == backend::no_surface) {
        return nullptr;
    }

    auto window = std::make_unique<WindowObject>();
    window->window_class = *window_class;
    window->class_name = name;
    window->title = text;
    window->extended_style = extended_style;
    window->style = style;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->instance = instance;
    window->surface = surface;
    // The backend may open a size other than the one asked for, so the pixels follow the real
    // size, while width and height above keep what the caller passed.
    const backend::Size size = backend::client_size(surface);
    window->client.resize(size.width, size.height, background_colour(window.get()));
    HWND handle = window.get();
    // The window joins the list before WM_CREATE, so the procedure can already be found by timers
    // and events. The object lives on the heap, so the handle stays valid when the vector grows.
    desktop().windows.push_back(std::move(window));

    handle->window_class.lpfnWndProc(handle, WM_CREATE, 0, 0);
    // The procedure may have destroyed the window during WM_CREATE, and then its surface must not
    // be shown.
    if (handle->alive && (style & WS_VISIBLE) != 0) {
        backend::show_surface(surface);
        stand_in::present_all(handle);
    }
    return handle;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    if (!is_window(window)) {
        return FALSE;
    }
    stand_in::log_call("DestroyWindow");
    // WM_DESTROY is sent while the window still counts as alive, so the procedure can still use
    // calls such as GetDC. Only afterwards are the timers and the surface given up.
    window->window_class.lpfnWndProc(window, WM_DESTROY, 0, 0);
    window->alive = false;
    window->timers.clear();
    backend::close_surface(window->surface);
    return TRUE;
}

// Posted messages come first, then a timer tick that is due; only when there
// is neither does it wait for what the user does, until the next tick at most.
BOOL WINAPI GetMessageA(LPMSG message, HWND, UINT, UINT)
{
    for (;;) {
        if (!desktop().posted.empty()) {
            *message = desktop().posted.front();
            desktop().posted.pop_front();
            // FALSE ends the usual message loop. WM_QUIT waits its turn in the queue, so messages
            // posted before it are still delivered.
            return message->message == WM_QUIT ? FALSE : TRUE;
        }
        HWND window = nullptr;
        UINT_PTR id = 0;
        Timer* timer = earliest_timer(window, id);
        const auto now = backend::now();
        if (timer != nullptr && timer->deadline <= now) {
            // The next tick keeps to the period from this one's deadline; one
            // that fell behind by a whole period is not made up later.
            const auto period = std::chrono::milliseconds(timer->period_ms);
            // With a period of 50 ms and a deadline at 1000, a tick taken at 1010 sets the next to
            // 1050. Taken at 1130, 1050 has already passed, so the next is 1180.
            timer->deadline += period;
            if (timer->deadline <= now) {
                timer->deadline = now + period;
            }
            *message = {window, WM_TIMER, id, 0, milliseconds_now(), {}};
            return TRUE;
        }
        // Without a timer the wait has no time limit. An event need not yield a message, so the
        // loop then checks the queue and the timers again.
        take_event(backend::wait_for_event(timer != nullptr ? timer->deadline
                                                            : backend::Clock::time_point::max()));
    }
}

BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    // Drops messages still queued for a window that has since been destroyed, and those without a
    // window, such as WM_QUIT.
    if (!is_window(message->hwnd)) {
        return 0;
    }
    return message->hwnd->window_class.lpfnWndProc(
        message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    // A program that handles WM_CLOSE itself and does not pass it on here keeps its window open.
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

void WINAPI PostQuitMessage(int exit_code)
{
    stand_in::log_call("PostQuitMessage " + std::to_string(exit_code));
    // The exit code travels in wParam, where the program reads it once GetMessageA has returned
    // FALSE.
    post(nullptr, WM_QUIT, static_cast<WPARAM>(exit_code));
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC)
{
    stand_in::log_call("SetTimer " + std::to_string(id) + " " + std::to_string(period));
    if (!is_window(window)) {
        return 0;
    }
    // A period under 10 ms is taken as 10 ms, as the windowing system does.
    const UINT period_ms = std::max(period, 10u);
    // Setting an id that is already running replaces its period and starts the wait afresh.
    window->timers[id] = {period_ms, backend::now() + std::chrono::milliseconds(period_ms)};
    return id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id)
{
    stand_in::log_call("KillTimer " + std::to_string(id));
    // A destroyed window has no timers left, so the answer for it is FALSE.
    return window != nullptr && window->timers.erase(id) != 0 ? TRUE : FALSE;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name)
{
    // The name may be a resource number cast to a pointer, so it is logged as a number and never
    // read as text.
    stand_in::log_call("LoadIconA " + std::to_string(reinterpret_cast<std::uintptr_t>(name)));
    // The window shows the desktop's own icon; the handle only has to exist.
    static char icon;
    return reinterpret_cast<HICON>(&icon);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name)
{
    stand_in::log_call("LoadCursorA " + std::to_string(reinterpret_cast<std::uintptr_t>(name)));
    static char cursor;  // the screen's default cursor is the arrow
    return reinterpret_cast<HCURSOR>(&cursor);
}

HDC WINAPI GetDC(HWND window)
{
    stand_in::log_call("GetDC");
    if (!is_window(window)) {
        return nullptr;
    }
    auto context = std::make_unique<DeviceContext>();
    context->window = window;
    context->target = &window->client;
    context->brush = stand_in::stock_brush(WHITE_BRUSH);
    // The window owns the context, and the returned pointer is good until ReleaseDC erases it.
    // Each call makes a new context with its own list of changes.
    window->contexts.push_back(std::move(context));
    return window->contexts.back().get();
}

int WINAPI ReleaseDC(HWND window, HDC context)
{
    stand_in::log_call("ReleaseDC");
    if (window == nullptr || context == nullptr || context->window != window) {
        return 0;
    }
    auto& contexts = window->contexts;
    auto held = std::find_if(contexts.begin(), contexts.end(), [&](const auto& candidate) {
        return candidate.get() == context;
    });
    if (held == contexts.end()) {
        return 0;
    }
    // One rectangle around all the changes: for the ball, the square erased
    // and the square drawn overlap almost wholly.
    if (window->alive && !window->display && !context->changed.empty()) {
        RECT all = context->changed.front();
        for (const RECT& changed : context->changed) {
            // Changes of 10,10,30,30 and 14,10,34,30 grow into 10,10,34,30.
            all = {std::min(all.left, changed.left),
                   std::min(all.top, changed.top),
                   std::max(all.right, changed.right),
                   std::max(all.bottom, changed.bottom)};
        }
        backend::present(window->surface,
                         window->client.pixels.data(),
                         window->client.size(),
                         {all.left, all.top, all.right, all.bottom});
    }
    contexts.erase(held);
    return 1;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rectangle)
{
    stand_in::log_call("GetClientRect");
    if (!is_window(window) || rectangle == nullptr) {
        return FALSE;
    }
    *rectangle = {0, 0, window->client.width, window->client.height};
    return TRUE;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    const std::string shown_text = text != nullptr ? text : "";
    const std::string shown_caption = caption != nullptr ? caption : "Error";
    stand_in::log_call("MessageBoxA " + shown_caption + ": " + shown_text);
    // The low four bits choose the buttons and the next four the icon: 0x41 splits into 1,
    // MB_OKCANCEL, and 0x40, MB_ICONINFORMATION.
    const UINT buttons = style & 0x0Fu;
    if (buttons != MB_OK && buttons != MB_OKCANCEL) {
        return 0;  // only these two sets of buttons are offered
    }
    const backend::Answer answer = backend::show_message_box(
        is_window(owner) ? owner->surface : backend::no_surface,
        shown_text,
        shown_caption,
        buttons == MB_OK ? backend::Buttons::ok : backend::Buttons::ok_cancel,
        (style & 0xF0u) == MB_ICONINFORMATION ? backend::Icon::information : backend::Icon::none);
    switch (answer) {
    case backend::Answer::ok:
        return IDOK;
    case backend::Answer::cancel:
        return IDCANCEL;
    case backend::Answer::not_shown:
        break;
    }
    return 0;
}
