// bouncing_ball: a gray ball that bounces off the four edges of a window.
// Shows a window procedure, a timer that drives an animation, and drawing
// with brushes through a device context.
#pragma once

#include "window_services.h"

constexpr int ball_size = 30;  // the side of the ball's bounding square, in pixels
constexpr UINT_PTR ball_timer = 1;
constexpr UINT tick_period = 20;  // milliseconds

LRESULT CALLBACK ball_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
