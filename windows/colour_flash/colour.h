// colour_flash: the whole screen flashes a new colour every 3 seconds.
// Shows a full-screen display with a flipping back buffer: each colour is
// drawn out of sight and then shown all at once.
#pragma once

#include "window_services.h"

constexpr UINT_PTR colour_timer = 1;
constexpr UINT colour_period = 3000;  // milliseconds

// The display and its surfaces, set up once when the window is created.
extern IDirectDraw7* direct_draw;
extern IDirectDrawSurface7* primary_surface;  // the visible screen
extern IDirectDrawSurface7* back_buffer;      // every tick draws here
extern DDSURFACEDESC2 surface_desc;
extern DDSCAPS2 back_caps;

LRESULT CALLBACK colour_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
