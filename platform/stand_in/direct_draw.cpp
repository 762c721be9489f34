// direct_draw: the full-screen display: a display object, a primary surface
// with one attached back buffer, both 16-bit 5-6-5, colour fills and flips.
// A flip shows the new front surface on the window that owns the display.
#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "stand_in.h"

// Our own number for the interface: programs only pass it back to us.
const IID IID_IDirectDraw7 = {0x7d6a0001, 0x0c0f, 0x4c1a, {0x80, 0, 0, 0, 0, 0, 0, 7}};

namespace {

// Keeps flags readable in the call log: 0x400 gives "0x400" and 0 gives "0x0", without padding.
// std::to_string could only write them in decimal.
std::string hex(DWORD value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// A raw 5-6-5 pixel as a colour, each field widened to 8 bits.
std::uint32_t colour_of(std::uint16_t pixel)
{
    // Shifts bind tighter than &, so each field is first moved down to bit 0 and then masked to
    // its 5 or 6 bits.
    const std::uint32_t red = pixel >> 11 & 0x1Fu;
    const std::uint32_t green = pixel >> 5 & 0x3Fu;
    const std::uint32_t blue = pixel & 0x1Fu;
    // The top bits of each field are repeated in the low bits it lacks, so that full scale stays
    // full: red 31 gives 248 | 7 = 255 and green 63 gives 252 | 3 = 255. A plain shift would stop
    // at 248 and 252, and white would come out slightly grey. Pixel 0xF800 becomes 0xFF0000.
    return (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 | (blue << 3 | blue >> 2);
}

// Serves as both the visible surface and its back buffer. Only the primary gets an attached
// surface, which it owns; on the back buffer that pointer stays null, so Flip and
// GetAttachedSurface fail there.
class Surface final : public IDirectDrawSurface7 {
public:
    Surface(HWND owner, backend::Size size)
        : window(owner),
          width(size.width),
          pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0)
    {
    }

    HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached_surface) override
    {
        stand_in::log_call("GetAttachedSurface " + (caps != nullptr ? hex(caps->dwCaps) : "none"));
        // The capability word must be exactly the back buffer bit; further bits beside it are
        // refused. The pointer given out is borrowed: the primary keeps ownership, and it ends
        // with the primary.
        if (caps == nullptr || attached_surface == nullptr || attached == nullptr ||
            caps->dwCaps != DDSCAPS_BACKBUFFER) {
            return DDERR_GENERIC;
        }
        *attached_surface = attached.get();
        return DD_OK;
    }

    // Only the colour fill of the whole surface is offered.
    HRESULT Blt(LPRECT target_area, LPDIRECTDRAWSURFACE7 source, LPRECT source_area, DWORD flags,
                LPDDBLTFX effects) override
    {
        // Tested before the full log line, which reads the size and colour out of the effects.
        if (effects == nullptr) {
            stand_in::log_call("Blt " + hex(flags));
            return DDERR_GENERIC;
        }
        stand_in::log_call("Blt " + hex(flags) + " size " + std::to_string(effects->dwSize) +
                           " fill " + std::to_string(effects->dwFillColor));
        // The size field of the effects is logged but not checked. A fill changes memory only: one
        // made on the back buffer is seen after the next Flip.
        if (target_area != nullptr || source != nullptr || source_area != nullptr ||
            flags != DDBLT_COLORFILL) {
            return DDERR_GENERIC;
        }
        // The fill colour is a raw pixel value of the 16-bit format.
        std::fill(pixels.begin(), pixels.end(), static_cast<std::uint16_t>(effects->dwFillColor));
        return DD_OK;
    }

    HRESULT Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) override
    {
        stand_in::log_call("Flip " + hex(flags));
        if (target != nullptr || attached == nullptr) {
            return DDERR_GENERIC;
        }
        // The contents trade places, not the objects, so the program's pointers keep their roles:
        // the primary is still the visible surface and the attached one is still drawn to. No
        // pixel is copied, and the back buffer now holds the former front picture. Showing must
        // come after the swap, or the old picture would be presented.
        pixels.swap(attached->pixels);
        show();
        return DD_OK;
    }

    // Puts this surface's pixels on the window's screen.
    void show()
    {
        // The owner may have been destroyed since the surface was made; flips then still swap the
        // pixels but show nothing.
        if (window == nullptr || !window->alive) {
            return;
        }
        if (!window->display) {
            window->display = std::make_unique<Framebuffer>();
        }
        Framebuffer& screen = *window->display;
        // Only the width is stored, so the height comes from the pixel count: 307200 pixels at
        // width 640 give 480. The test keeps a zero width from dividing by zero.
        const int height = width > 0 ? static_cast<int>(pixels.size()) / width : 0;
        // Must come before the conversion, which writes through screen.pixels.begin() and does not
        // grow the vector; resizing makes it exactly as long as the source.
        screen.resize(width, height, black);
        std::transform(pixels.begin(), pixels.end(), screen.pixels.begin(), colour_of);
        stand_in::present_all(window);
    }

    // Not owned; show() checks that it is still alive before each use.
    HWND window;
    int width;
    std::vector<std::uint16_t> pixels;
    std::unique_ptr<Surface> attached;
};

// Keeps the state that links the set-up calls: SetCooperativeLevel records the window, and the
// other two methods refuse to work until it has.
class Display final : public IDirectDraw7 {
public:
    HRESULT SetCooperativeLevel(HWND owner, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel, DWORD refresh_rate,
                           DWORD flags) override;
    HRESULT CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                          IUnknown* outer) override;

    HWND window = nullptr;
    std::unique_ptr<Surface> primary;
};

struct FullScreen {
    std::set<stand_in::SetUpStep> failing;
    std::unique_ptr<Display> display;
};

// Built at the first call and shared by the set-up calls and the test functions below.
FullScreen& full_screen()
{
    static FullScreen state;
    return state;
}

bool failing(stand_in::SetUpStep step) { return full_screen().failing.count(step) != 0; }

HRESULT Display::SetCooperativeLevel(HWND owner, DWORD flags)
{
    stand_in::log_call("SetCooperativeLevel " + hex(flags));
    // Only full-screen exclusive mode is offered.
    const DWORD exclusive = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;
    // Both bits must be there, but others may accompany them: the mask is 0x11, so flags of 0x1
    // alone fail while 0x13 passes.
    if (owner == nullptr || !owner->alive || (flags & exclusive) != exclusive) {
        return DDERR_GENERIC;
    }
    // Stored before the forced failure is looked up, so the window is taken even when this step
    // reports an error.
    window = owner;
    return failing(stand_in::SetUpStep::cooperative_level) ? DDERR_GENERIC : DD_OK;
}

HRESULT Display::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel, DWORD refresh_rate,
                                DWORD flags)
{
    stand_in::log_call("SetDisplayMode " + std::to_string(width) + " " + std::to_string(height) +
                       " " + std::to_string(bits_per_pixel) + " " + std::to_string(refresh_rate) +
                       " " + std::to_string(flags));
    // The surfaces are 16-bit ones; the screen must really take the size.
    if (window == nullptr || !window->alive || bits_per_pixel != 16 || width == 0 || height == 0 ||
        width > 0x7FFF || height > 0x7FFF) {
        return DDERR_GENERIC;
    }
    const backend::Size size = {static_cast<int>(width), static_cast<int>(height)};
    return backend::switch_display_mode(window->surface, size, 16) ? DD_OK : DDERR_GENERIC;
}

// A primary surface that flips, with exactly one back buffer, as large as the
// window that owns the display.
HRESULT Display::CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                               IUnknown* outer)
{
    if (description == nullptr || surface == nullptr) {
        return DDERR_GENERIC;
    }
    stand_in::log_call("CreateSurface size " + std::to_string(description->dwSize) + " flags " +
                       hex(description->dwFlags) + " caps " + hex(description->ddsCaps.dwCaps) +
                       " back buffers " + std::to_string(description->dwBackBufferCount));
    const DWORD asked = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    const DWORD flipping = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // The flags may hold more than the two asked for, but the capabilities must be exactly 0x200 |
    // 0x10 | 0x8 = 0x218.
    if (failing(stand_in::SetUpStep::create_surface) || outer != nullptr || window == nullptr ||
        !window->alive || description->dwSize != sizeof(DDSURFACEDESC2) ||
        (description->dwFlags & asked) != asked || description->ddsCaps.dwCaps != flipping ||
        description->dwBackBufferCount != 1) {
        return DDERR_GENERIC;
    }
    // The size comes from the window, not from the description's width and height, so a display
    // mode set earlier decides how large the surfaces are.
    const backend::Size size = backend::client_size(window->surface);
    // Replacing the primary also destroys an earlier pair, and surface pointers handed out before
    // end with it.
    primary = std::make_unique<Surface>(window, size);
    // Same size as the primary, which Flip relies on: it swaps the pixels but not the widths.
    primary->attached = std::make_unique<Surface>(window, size);
    // The new pixels are all zero, so the window turns black at once, before the first flip.
    primary->show();
    *surface = primary.get();
    return DD_OK;
}

}  // namespace

namespace stand_in {

// The step goes on failing until reset_display() clears the set.
void fail(SetUpStep step) { full_screen().failing.insert(step); }

// Destroys the display with its surfaces and forgets the forced failures; pointers obtained from
// any of them are no longer valid.
void reset_display() { full_screen() = FullScreen{}; }

// The result stays valid across flips and shows the new front picture after each, since Flip swaps
// contents between the same two vectors.
std::vector<std::uint16_t>* visible_pixels()
{
    Display* display = full_screen().display.get();
    return display != nullptr && display->primary ? &display->primary->pixels : nullptr;
}

std::vector<std::uint16_t>* back_buffer_pixels()
{
    Display* display = full_screen().display.get();
    return display != nullptr && display->primary ? &display->primary->attached->pixels : nullptr;
}

}  // namespace stand_in

HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* direct_draw, REFIID interface_id,
                                  IUnknown* outer)
{
    stand_in::log_call(std::string("DirectDrawCreateEx") +
                       (driver == nullptr ? "" : " with a driver"));
    // The identifier is compared by its 16 bytes, not by address, so a copy of it is accepted too.
    if (failing(stand_in::SetUpStep::create_object) || driver != nullptr ||
        direct_draw == nullptr || outer != nullptr ||
        std::memcmp(&interface_id, &IID_IDirectDraw7, sizeof(IID)) != 0) {
        return DDERR_GENERIC;
    }
    // One display object for the whole run, as the program keeps it to the end.
    if (!full_screen().display) {
        // A later call gets the same object, with its window and surfaces as they were.
        full_screen().display = std::make_unique<Display>();
    }
    *direct_draw = static_cast<IDirectDraw7*>(full_screen().display.get());
    return DD_OK;
}
