// bouncing_ball: a gray ball that bounces off the four edges of a window.
// Shows the skeleton of every window program: register a window class,
// create a window of it, and hand its messages to the window procedure.
#include <iostream>

#include "ball.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSEXA window_class;
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = ball_window_proc;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(nullptr, IDI_EXCLAMATION);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszMenuName = nullptr;
    window_class.lpszClassName = "BouncingBall";
    window_class.hIconSm = LoadIconA(nullptr, IDI_EXCLAMATION);
    RegisterClassExA(&window_class);

    HWND window = CreateWindowExA(WS_EX_LEFT,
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
    // Without a window no timer and no quit message would ever come.
    if (window == nullptr) {
        std::cerr << "bouncing_ball: no window could be opened (is there a display?)\n";
        return 1;
    }

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
