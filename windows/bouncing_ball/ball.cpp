// bouncing_ball: a gray ball that bounces off the four edges of a window.
// The window procedure: the timer starts with the window, and every tick
// erases the ball where it was, draws it where it is and moves it on.
#include "ball.h"

namespace {

// The ball, in client-area pixels, kept from one tick to the next. Set by
// start_ball when the window is made.
int ball_x;   // left edge of the ball at the next tick
int ball_y;   // top edge of the ball at the next tick
int drawn_x;  // left edge of the square drawn at the last tick
int drawn_y;  // top edge of that square
int step_x;   // +5 or -5: added to ball_x at every tick
int step_y;   // +5 or -5: added to ball_y at every tick

// A new window starts with the ball in its top-left corner, heading down and to the right.
void start_ball()
{
    ball_x = 0;
    ball_y = 0;
    drawn_x = 0;
    drawn_y = 0;
    step_x = 5;
    step_y = 5;
}

void move_ball(HWND window)
{
    HDC context = GetDC(window);
    HGDIOBJ white_brush = GetStockObject(WHITE_BRUSH);
    SelectObject(context, white_brush);

    // Erase the ball drawn at the last tick, and only that square.
    RECT last_square = {drawn_x, drawn_y, drawn_x + ball_size, drawn_y + ball_size};
    FillRect(context, &last_square, static_cast<HBRUSH>(white_brush));

    HGDIOBJ brush_before = SelectObject(context, GetStockObject(GRAY_BRUSH));
    Ellipse(context, ball_x, ball_y, ball_x + ball_size, ball_y + ball_size);
    drawn_x = ball_x;
    drawn_y = ball_y;

    ball_x += step_x;
    ball_y += step_y;

    // The client size is read at every tick, so the bounces follow a resized window.
    RECT client;
    GetClientRect(window, &client);
    if (ball_x + ball_size > client.right || ball_x < 0) {
        step_x = -step_x;
    }
    if (ball_y + ball_size > client.bottom || ball_y < 0) {
        step_y = -step_y;
    }

    SelectObject(context, brush_before);
    ReleaseDC(window, context);
}

}  // namespace

LRESULT CALLBACK ball_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        start_ball();
        SetTimer(window, ball_timer, tick_period, nullptr);
        return 0;
    case WM_DESTROY:
        KillTimer(window, ball_timer);
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        move_ball(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
