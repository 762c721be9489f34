// memory_direct_draw: the full-screen display held in memory: a display object,
// a primary surface with one attached back buffer, colour fills and flips.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "memory_platform.h"
#include "memory_state.h"

// Our own number for the interface: programs only pass it back to us.
const IID IID_IDirectDraw7 = {0x7d6a0001, 0x0c0f, 0x4c1a, {0x80, 0, 0, 0, 0, 0, 0, 7}};

namespace memory_platform {
namespace {

// Gives lower-case digits without padding, so 1024 is logged as "0x400"; any test that matches the
// call log depends on this exact form.
std::string hex(DWORD value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// A width by height block of 16-bit pixels that starts as all zeros. Only the primary surface gets
// an attached one, so asking the back buffer for an attached surface or flipping it fails.
class MemorySurface final : public IDirectDrawSurface7 {
public:
    MemorySurface(DWORD width, DWORD height) : pixels(std::size_t{width} * height, 0) {}

    HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached_surface) override
    {
        // Each call is recorded before its arguments are judged, so refused calls appear in the
        // log too.
        record_call("GetAttachedSurface " + hex(caps->dwCaps));
        // The caps must equal the back-buffer flag exactly; the same flag combined with another is
        // refused.
        if (attached == nullptr || caps->dwCaps != DDSCAPS_BACKBUFFER) {
            return DDERR_GENERIC;
        }
        *attached_surface = attached;
        return DD_OK;
    }

    HRESULT Blt(LPRECT target_area, LPDIRECTDRAWSURFACE7 source, LPRECT source_area, DWORD flags,
                LPDDBLTFX effects) override
    {
        record_call("Blt " + hex(flags) + " size " + std::to_string(effects->dwSize) + " fill " +
                    std::to_string(effects->dwFillColor));
        // Only a colour fill of the whole surface is held here: an area, a source or an extra flag
        // is an error and leaves the pixels as they were.
        if (target_area != nullptr || source != nullptr || source_area != nullptr ||
            flags != DDBLT_COLORFILL) {
            return DDERR_GENERIC;
        }
        // The cast keeps the low 16 bits of the fill value, so 0x1F001F fills with 0x001F.
        std::fill(pixels.begin(), pixels.end(), static_cast<std::uint16_t>(effects->dwFillColor));
        return DD_OK;
    }

    HRESULT Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) override
    {
        record_call("Flip " + hex(flags));
        if (target != nullptr || attached == nullptr) {
            return DDERR_GENERIC;
        }
        // The contents change places, not the surfaces, so pointers the program holds keep their
        // roles. Afterwards the back buffer holds the picture that was visible before, not a copy
        // of the new one.
        pixels.swap(attached->pixels);
        return DD_OK;
    }

    std::vector<std::uint16_t> pixels;
    MemorySurface* attached = nullptr;
};

class MemoryDisplay final : public IDirectDraw7 {
public:
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel, DWORD refresh_rate,
                           DWORD flags) override;
    HRESULT CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                          IUnknown* outer) override;
};

// Owns the display object and both surfaces; programs get plain pointers, which end with a reset.
// The empty vector lets the pixel readers return a reference before any surface exists.
struct Display {
    std::set<SetUpStep> failing;
    std::unique_ptr<MemoryDisplay> object;
    std::unique_ptr<MemorySurface> primary;
    std::unique_ptr<MemorySurface> back;
    std::vector<std::uint16_t> nothing;
};

Display& display()
{
    static Display state;
    return state;
}

bool failing(SetUpStep step) { return display().failing.count(step) != 0; }

HRESULT MemoryDisplay::SetCooperativeLevel(HWND window, DWORD flags)
{
    record_call("SetCooperativeLevel " + hex(flags));
    // A null window is refused even when no failure was asked for.
    return failing(SetUpStep::cooperative_level) || window == nullptr ? DDERR_GENERIC : DD_OK;
}

HRESULT MemoryDisplay::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel,
                                      DWORD refresh_rate, DWORD flags)
{
    record_call("SetDisplayMode " + std::to_string(width) + " " + std::to_string(height) + " " +
                std::to_string(bits_per_pixel) + " " + std::to_string(refresh_rate) + " " +
                std::to_string(flags));
    return failing(SetUpStep::display_mode) ? DDERR_GENERIC : DD_OK;
}

// The description is only recorded, not checked: success gives an 800 x 600 primary with one back
// buffer whatever was asked.
HRESULT MemoryDisplay::CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                                     IUnknown* outer)
{
    record_call("CreateSurface size " + std::to_string(description->dwSize) + " flags " +
                hex(description->dwFlags) + " caps " + hex(description->ddsCaps.dwCaps) +
                " back buffers " + std::to_string(description->dwBackBufferCount));
    if (failing(SetUpStep::create_surface) || outer != nullptr) {
        return DDERR_GENERIC;
    }
    // A second call frees the earlier pair, so surface pointers from the first call must not be
    // used after it.
    display().primary = std::make_unique<MemorySurface>(800, 600);
    display().back = std::make_unique<MemorySurface>(800, 600);
    display().primary->attached = display().back.get();
    *surface = display().primary.get();
    return DD_OK;
}

}  // namespace

// Frees the surfaces and also forgets the failures asked for, so fail() has to come after a reset.
void reset_display() { display() = Display{}; }

void fail(SetUpStep step) { display().failing.insert(step); }

// The reference follows the primary surface through flips, but a reset or a new CreateSurface ends
// it; copy the pixels to compare before and after.
const std::vector<std::uint16_t>& visible_pixels()
{
    return display().primary ? display().primary->pixels : display().nothing;
}

const std::vector<std::uint16_t>& back_buffer_pixels()
{
    return display().back ? display().back->pixels : display().nothing;
}

// Gives the back buffer a known value, so that a later flip or fill can be told apart; without a
// back buffer it does nothing.
void mark_back_buffer(std::uint16_t value)
{
    if (display().back) {
        std::fill(display().back->pixels.begin(), display().back->pixels.end(), value);
    }
}

}  // namespace memory_platform

HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* direct_draw, REFIID interface_id,
                                  IUnknown* outer)
{
    using namespace memory_platform;
    record_call(std::string("DirectDrawCreateEx") + (driver == nullptr ? "" : " with a driver"));
    // The identifier is compared byte by byte, so a program may pass its own copy of it.
    const bool asks_for_ours =
        std::memcmp(&interface_id, &IID_IDirectDraw7, sizeof(IID)) == 0 && outer == nullptr;
    if (failing(SetUpStep::create_object) || !asks_for_ours) {
        return DDERR_GENERIC;
    }
    // The pointer leaves as a void*, so it is first cast to the interface type, the one a caller
    // turns it back into.
    display().object = std::make_unique<MemoryDisplay>();
    *direct_draw = static_cast<IDirectDraw7*>(display().object.get());
    return DD_OK;
}
