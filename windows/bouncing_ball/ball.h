// bouncing_ball: a gray ball that bounces off the four edges of a window.
// Shows a window procedure, a timer that drives an animation, and drawing
// with brushes through a device context.
#pragma once

#include "window_services.h"

constexpr int ball_size = 30;  // the side of the ball's bounding square, in pixels
constexpr UINT_PTR ball_timer = 1;
constexpr UINT tick_period = 20;  // milliseconds

// The ball, in client-area pixels, kept from one tick to the next.
extern int ball_x;   // left edge of the ball at the next tick
extern int ball_y;   // top edge of the ball at the next tick
extern int drawn_x;  // left edge of the square drawn at the last tick
extern int drawn_y;  // top edge of that square
extern int step_x;   // +5 or -5: added to ball_x at every tick
extern int step_y;   // +5 or -5: added to ball_y at every tick

LRESULT CALLBACK ball_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
