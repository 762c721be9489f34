// bouncing_ball_window: the ball's window as bouncing_ball opens it, for the two
// benchmark builds that drive the same drawing in their own ways.
#pragma once

#include "ball.h"

// Registers the ball's window class with `procedure` and opens its window;
// nullptr when there is no window to be had.
inline HWND open_ball_window(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(nullptr, IDI_EXCLAMATION);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = "BouncingBall";
    window_class.hIconSm = window_class.hIcon;
    RegisterClassExA(&window_class);
    return CreateWindowExA(0,
                           "BouncingBall",
                           "The Bouncing Ball Program",
                           WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           CW_USEDEFAULT,
                           CW_USEDEFAULT,
                           CW_USEDEFAULT,
                           CW_USEDEFAULT,
                           nullptr,
                           nullptr,
                           instance,
                           nullptr);
}
