// colour_flash: the whole screen flashes a new colour every 3 seconds.
// The window procedure: it sets up the display when the window is created,
// and every tick fills the back buffer with one colour and flips it forward.
#include "colour.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

IDirectDraw7* direct_draw = nullptr;
IDirectDrawSurface7* primary_surface = nullptr;
IDirectDrawSurface7* back_buffer = nullptr;
DDSURFACEDESC2 surface_desc;
DDSCAPS2 back_caps;

namespace {

void report_failure(HWND window, const char* text) { MessageBoxA(window, text, "Error", MB_OK); }

// Each step needs what the steps before it made. A step whose object or
// surface is missing is left out: the failure that left it missing was shown.
void set_up_display(HWND window)
{
    // The timer comes first, so that it runs even when the display cannot be had.
    SetTimer(window, colour_timer, colour_period, nullptr);

    if (DirectDrawCreateEx(
            nullptr, reinterpret_cast<void**>(&direct_draw), IID_IDirectDraw7, nullptr) != DD_OK) {
        report_failure(window, "DirectDrawCreateEx Failed");
    }

    if (direct_draw != nullptr) {
        if (direct_draw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK) {
            report_failure(window, "SetCooperativeLevel Failed");
        }
        if (direct_draw->SetDisplayMode(800, 600, 16, 0, 0) != DD_OK) {
            report_failure(window, "SetDisplayMode Failed");
        }

        std::memset(&surface_desc, 0, sizeof(surface_desc));
        surface_desc.dwSize = sizeof(surface_desc);
        surface_desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        surface_desc.dwBackBufferCount = 1;
        surface_desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        if (direct_draw->CreateSurface(&surface_desc, &primary_surface, nullptr) != DD_OK) {
            report_failure(window, "CreateSurface Failed");
        }
    }

    if (primary_surface != nullptr) {
        std::memset(&back_caps, 0, sizeof(back_caps));
        back_caps.dwCaps = DDSCAPS_BACKBUFFER;
        primary_surface->GetAttachedSurface(&back_caps, &back_buffer);
    }

    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void flash_colour()
{
    DDBLTFX blt_fx;
    std::memset(&blt_fx, 0, sizeof(blt_fx));
    blt_fx.dwSize = sizeof(blt_fx);
    // A raw 16-bit pixel value: 0 to 15 lie in the blue bits, from black to half blue.
    blt_fx.dwFillColor = static_cast<DWORD>(std::rand() % 16);

    if (back_buffer != nullptr) {
        back_buffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &blt_fx);
    }
    if (primary_surface != nullptr) {
        primary_surface->Flip(nullptr, 0);
    }
}

}  // namespace

LRESULT CALLBACK colour_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        set_up_display(window);
        return 0;
    case WM_DESTROY:
        KillTimer(window, colour_timer);
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        flash_colour();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
