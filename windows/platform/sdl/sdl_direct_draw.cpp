// sdl_direct_draw: the full-screen display on SDL2: the window goes full
// screen in the asked mode, and two 16-bit surfaces take turns on the screen.
#include <cstring>
#include <memory>

#include "sdl_platform.h"

// Our own number for the interface: programs only pass it back to us.
const IID IID_IDirectDraw7 = {0x7d6a0001, 0x0c0f, 0x4c1a, {0x80, 0, 0, 0, 0, 0, 0, 7}};

namespace {

// A surface can own a second one as its back buffer. CreateSurface sets attached on the primary
// alone, so GetAttachedSurface and Flip fail when called on the back buffer itself.
class SdlSurface final : public IDirectDrawSurface7 {
public:
    // SDL gives null when it cannot create the pixels, and the constructor does not report that;
    // CreateSurface tests pixels before it hands a surface out.
    SdlSurface(HWND owner, int width, int height)
        : window(owner),
          pixels(SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565))
    {
    }

    // The caller borrows the pointer, as the primary goes on owning the back buffer. It stays good
    // across flips, because Flip exchanges pixels and not surface objects.
    HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* attached_surface) override
    {
        if (caps == nullptr || attached_surface == nullptr || attached == nullptr ||
            (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) {
            return DDERR_GENERIC;
        }
        *attached_surface = attached.get();
        return DD_OK;
    }

    // Only the colour fill of the whole surface is offered.
    HRESULT Blt(LPRECT target_area, LPDIRECTDRAWSURFACE7 source, LPRECT source_area, DWORD flags,
                LPDDBLTFX effects) override
    {
        if (target_area != nullptr || source != nullptr || source_area != nullptr ||
            flags != DDBLT_COLORFILL || effects == nullptr || pixels == nullptr) {
            return DDERR_GENERIC;
        }
        // The fill colour is a raw pixel value of the 16-bit format.
        SDL_FillRect(pixels, nullptr, effects->dwFillColor & 0xFFFFu);
        return DD_OK;
    }

    HRESULT Flip(LPDIRECTDRAWSURFACE7 target, DWORD) override
    {
        if (target != nullptr || attached == nullptr) {
            return DDERR_GENERIC;
        }
        // Only pointers change places. If the primary holds A and the back buffer B, the primary
        // then holds B and the back buffer A, so the next drawing starts on top of the picture
        // shown before.
        std::swap(pixels, attached->pixels);
        // This has to follow the swap: the window stores the pointer it is given and paints from
        // it again when it is exposed.
        sdl_platform::show_display_surface(window, pixels);
        return DD_OK;
    }

    HWND window;
    SDL_Surface* pixels;
    std::unique_ptr<SdlSurface> attached;
};

// The calls build on each other: SetCooperativeLevel gives the window, SetDisplayMode the size,
// and CreateSurface uses both. Without a window the later two fail.
class SdlDisplay final : public IDirectDraw7 {
public:
    HRESULT SetCooperativeLevel(HWND owner, DWORD flags) override
    {
        const DWORD full_screen = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;
        // Both bits must be set, so DDSCL_FULLSCREEN alone is refused; further flags are let
        // through and ignored.
        if (sdl_platform::sdl_window(owner) == nullptr || (flags & full_screen) != full_screen) {
            return DDERR_GENERIC;
        }
        window = owner;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel, DWORD refresh_rate,
                           DWORD) override
    {
        SDL_Window* screen = sdl_platform::sdl_window(window);
        if (screen == nullptr || bits_per_pixel != 16 || width == 0 || height == 0) {
            return DDERR_GENERIC;
        }
        SDL_DisplayMode mode = {SDL_PIXELFORMAT_RGB565,
                                static_cast<int>(width),
                                static_cast<int>(height),
                                static_cast<int>(refresh_rate),
                                nullptr};
        // Where no window manager places a full-screen window, it is placed here.
        SDL_Rect display_area;
        // On a second monitor that begins at x = 1920, the window moves to 1920. If the bounds
        // cannot be read, the window stays where it is and the mode is still tried.
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(screen), &display_area) == 0) {
            SDL_SetWindowPosition(screen, display_area.x, display_area.y);
        }
        SDL_SetWindowSize(screen, mode.w, mode.h);
        // The mode goes in before the switch to full screen, which then uses it.
        if (SDL_SetWindowDisplayMode(screen, &mode) != 0 ||
            SDL_SetWindowFullscreen(screen, SDL_WINDOW_FULLSCREEN) != 0) {
            return DDERR_GENERIC;
        }
        // Stored only after success, so a failed call leaves CreateSurface with the size it had
        // before.
        mode_width = mode.w;
        mode_height = mode.h;
        return DD_OK;
    }

    // A primary surface that flips, with exactly one back buffer.
    HRESULT CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                          IUnknown* outer) override
    {
        const DWORD flipping = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        SDL_Window* screen = sdl_platform::sdl_window(window);
        if (description == nullptr || surface == nullptr || outer != nullptr || screen == nullptr ||
            description->dwSize != sizeof(DDSURFACEDESC2) ||
            (description->dwFlags & (DDSD_CAPS | DDSD_BACKBUFFERCOUNT)) !=
                (DDSD_CAPS | DDSD_BACKBUFFERCOUNT) ||
            description->ddsCaps.dwCaps != flipping || description->dwBackBufferCount != 1) {
            return DDERR_GENERIC;
        }
        int width = mode_width;
        int height = mode_height;
        // Zero means that no mode has been set yet, since SetDisplayMode refuses a zero width; the
        // window's present size serves instead.
        if (width == 0) {
            SDL_GetWindowSize(screen, &width, &height);
        }
        // Both surfaces need the same size and format, because Flip exchanges their pixels.
        auto created = std::make_unique<SdlSurface>(window, width, height);
        created->attached = std::make_unique<SdlSurface>(window, width, height);
        if (created->pixels == nullptr || created->attached->pixels == nullptr) {
            return DDERR_GENERIC;
        }
        SDL_FillRect(created->pixels, nullptr, 0);
        SDL_FillRect(created->attached->pixels, nullptr, 0);
        sdl_platform::show_display_surface(window, created->pixels);
        // The display owns the primary and the caller borrows it. A further successful call
        // replaces it, which ends the earlier surface and its back buffer.
        primary = std::move(created);
        *surface = primary.get();
        return DD_OK;
    }

    HWND window = nullptr;
    int mode_width = 0;
    int mode_height = 0;
    std::unique_ptr<SdlSurface> primary;
};

}  // namespace

HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* direct_draw, REFIID interface_id,
                                  IUnknown* outer)
{
    // Video is started last, so a request with wrong arguments is refused before SDL is touched.
    if (driver != nullptr || direct_draw == nullptr || outer != nullptr ||
        std::memcmp(&interface_id, &IID_IDirectDraw7, sizeof(IID)) != 0 ||
        !sdl_platform::start_video()) {
        return DDERR_GENERIC;
    }
    // One display object for the whole run, as the program keeps it to the end.
    static SdlDisplay display;
    *direct_draw = static_cast<IDirectDraw7*>(&display);
    return DD_OK;
}
