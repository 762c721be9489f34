// sdl_platform: what the windows and the full-screen display on SDL2 share.
#pragma once

#include <SDL.h>

#include "window_services.h"

namespace sdl_platform {

// Starts SDL's video on a real display; false when there is none to be had.
bool start_video();

SDL_Window* sdl_window(HWND window);

// From now on the window shows this surface, not its client area: the full
// screen's visible surface. Shows it at once.
void show_display_surface(HWND window, SDL_Surface* surface);

}  // namespace sdl_platform
