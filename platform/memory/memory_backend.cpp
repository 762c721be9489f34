// memory_backend: a screen held in memory, for tests. Surfaces have the size
// a test sets, time stands still until the program waits for its next timer
// tick (then it jumps there), and a message box is answered at once with the
// button the test chose. What the program asked for is in the stand-in's log.
#include <map>
#include <stdexcept>

#include "memory_platform.h"
#include "stand_in/stand_in.h"

namespace memory_platform {
namespace {

// Everything this backend remembers between calls. The initial values written here are the state
// each test starts from, because reset() assigns a new Screen over the old one; a field added here
// is reset along with the rest.
struct Screen {
    std::vector<std::string> calls;
    backend::Size client_size = {640, 480};
    std::map<backend::SurfaceId, backend::Size> surfaces;
    backend::SurfaceId next_surface = 1;
    bool refuse_windows = false;
    bool display_mode_stays = false;
    backend::Clock::time_point now;
    int ticks_left = 0;
    int ticks_given = 0;
    std::function<void(int)> before_tick;
    bool close_sent = false;
    std::vector<MessageBoxShown> boxes;
    int box_answer = IDOK;
    // Stays empty: it is what the pixel readers return a reference to while there is no surface to
    // read.
    std::vector<std::uint16_t> nothing;
};

// The one Screen, built on first use. reset() assigns to it rather than replacing it, so a
// reference to it stays valid while its contents change.
Screen& screen()
{
    static Screen state;
    return state;
}

// The newest window may already be destroyed, so callers that need a live one also check `alive`.
HWND newest_window()
{
    const auto& windows = stand_in::windows();
    return windows.empty() ? nullptr : windows.back().get();
}

}  // namespace

void reset()
{
    stand_in::reset();
    screen() = Screen{};
    stand_in::watch_calls([](const std::string& call) { screen().calls.push_back(call); });
}

const std::vector<std::string>& calls() { return screen().calls; }

void set_client_size(int width, int height)
{
    screen().client_size = {width, height};
    HWND window = newest_window();
    if (window != nullptr && window->alive) {
        screen().surfaces[window->surface] = {width, height};
        stand_in::resize_client(window, {width, height});
    }
}

void refuse_windows() { screen().refuse_windows = true; }

// Copies the newest window's record into one shared object. Each call overwrites it, so a test
// that compares before and after must keep its own copy.
const CreatedWindow& window()
{
    static CreatedWindow created;
    HWND newest = newest_window();
    if (newest == nullptr) {
        created = {};
    } else {
        created = {newest,
                   newest->extended_style,
                   newest->class_name,
                   newest->title,
                   newest->style,
                   newest->x,
                   newest->y,
                   newest->width,
                   newest->height,
                   newest->instance,
                   !newest->alive};
    }
    return created;
}

const WNDCLASSEXA* registered_class(const std::string& name)
{
    return stand_in::registered_class(name);
}

// Calls the window procedure directly, not through the message queue, so the result is the
// procedure's own and the message is handled before this returns.
LRESULT send(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = newest_window();
    if (window == nullptr || !window->alive) {
        throw std::logic_error("there is no window to send the message to");
    }
    return window->window_class.lpfnWndProc(window, message, wParam, lParam);
}

std::uint32_t pixel(int x, int y)
{
    HWND window = newest_window();
    if (window == nullptr || x < 0 || y < 0 || x >= window->client.width ||
        y >= window->client.height) {
        throw std::out_of_range("the pixel lies outside the client area");
    }
    return window->client.at(x, y);
}

int device_contexts_held()
{
    std::size_t held = 0;
    for (const auto& window : stand_in::windows()) {
        held += window->contexts.size();
    }
    return static_cast<int>(held);
}

void run_ticks_before_close(int ticks, std::function<void(int tick)> before_tick)
{
    screen().ticks_left = ticks;
    // Counting starts again, so a second run also numbers its ticks from 1.
    screen().ticks_given = 0;
    screen().before_tick = std::move(before_tick);
}

std::vector<ActiveTimer> active_timers()
{
    std::vector<ActiveTimer> timers;
    if (HWND window = newest_window()) {
        for (const auto& [id, timer] : window->timers) {
            timers.push_back({id, timer.period_ms});
        }
    }
    return timers;
}

const std::vector<MessageBoxShown>& message_boxes() { return screen().boxes; }

void answer_message_boxes(int button) { screen().box_answer = button; }

void fail(SetUpStep step)
{
    switch (step) {
    case SetUpStep::create_object:
        stand_in::fail(stand_in::SetUpStep::create_object);
        break;
    case SetUpStep::cooperative_level:
        stand_in::fail(stand_in::SetUpStep::cooperative_level);
        break;
    case SetUpStep::display_mode:
        screen().display_mode_stays = true;  // as on a screen that cannot switch
        break;
    case SetUpStep::create_surface:
        stand_in::fail(stand_in::SetUpStep::create_surface);
        break;
    }
}

const std::vector<std::uint16_t>& visible_pixels()
{
    const auto* pixels = stand_in::visible_pixels();
    return pixels != nullptr ? *pixels : screen().nothing;
}

const std::vector<std::uint16_t>& back_buffer_pixels()
{
    const auto* pixels = stand_in::back_buffer_pixels();
    return pixels != nullptr ? *pixels : screen().nothing;
}

void mark_back_buffer(std::uint16_t value)
{
    if (auto* pixels = stand_in::back_buffer_pixels()) {
        std::fill(pixels->begin(), pixels->end(), value);
    }
}

}  // namespace memory_platform

namespace backend {

using memory_platform::screen;

SurfaceId open_surface(const std::string&, Size size, bool)
{
    if (screen().refuse_windows) {
        return no_surface;
    }
    const SurfaceId id = screen().next_surface++;
    // A width of 0 leaves the choice to the backend, which takes the size the test set, or 640 x
    // 480.
    screen().surfaces[id] = size.width > 0 ? size : screen().client_size;
    // Each newly opened surface makes one more close request possible, so a program that opens a
    // second window can be ended too.
    screen().close_sent = false;
    return id;
}

void show_surface(SurfaceId) {}

void close_surface(SurfaceId surface) { screen().surfaces.erase(surface); }

Size client_size(SurfaceId surface)
{
    auto found = screen().surfaces.find(surface);
    return found == screen().surfaces.end() ? Size{} : found->second;
}

void present(SurfaceId, const std::uint32_t*, Size, Area) {}

Clock::time_point now() { return screen().now; }

// What was posted comes first (the stand-in sees to that); then `ticks` timer
// ticks while a timer runs, then a close request for the newest window. After
// that nothing can come, and waiting would be for ever.
Event wait_for_event(Clock::time_point deadline)
{
    auto& state = screen();
    // A deadline of max() means that no timer is running, so no tick is used up.
    if (state.ticks_left > 0 && deadline != Clock::time_point::max()) {
        --state.ticks_left;
        ++state.ticks_given;
        // Time jumps straight to the deadline and never runs backwards. With the clock at 0 ms, a
        // 20 ms timer and two ticks, the waits end at 20 and 40 ms.
        state.now = std::max(state.now, deadline);
        if (state.before_tick) {
            state.before_tick(state.ticks_given);
        }
        return {};
    }
    HWND window = memory_platform::newest_window();
    if (window != nullptr && window->alive && !state.close_sent) {
        state.close_sent = true;
        return {Event::Kind::close_requested, window->surface, {}};
    }
    throw std::logic_error("GetMessageA would wait forever: no message can come");
}

Answer show_message_box(SurfaceId owner, const std::string& text, const std::string& caption,
                        Buttons buttons, Icon icon)
{
    const UINT style = (buttons == Buttons::ok_cancel ? MB_OKCANCEL : MB_OK) |
                       (icon == Icon::information ? MB_ICONINFORMATION : 0);
    // The box is recorded before the answer is chosen, so one answered with not_shown is listed as
    // well.
    screen().boxes.push_back({stand_in::window_of(owner), text, caption, style});
    switch (screen().box_answer) {
    case IDOK:
        return Answer::ok;
    case IDCANCEL:
        return Answer::cancel;
    default:
        return Answer::not_shown;
    }
}

bool switch_display_mode(SurfaceId surface, Size size, int)
{
    if (screen().display_mode_stays) {
        return false;
    }
    // Later client_size() calls give the full-screen size; after a refusal the surface keeps its
    // old one.
    screen().surfaces[surface] = size;
    return true;
}

}  // namespace backend
