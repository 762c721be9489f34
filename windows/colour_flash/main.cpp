// colour_flash: the whole screen flashes a new colour every 3 seconds.
// The window skeleton of bouncing_ball, with a window that only carries the
// messages: all drawing goes to the full-screen display.
#include <iostream>

#include "colour.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSEXA window_class;
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = colour_window_proc;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(nullptr, IDI_EXCLAMATION);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszMenuName = nullptr;
    window_class.lpszClassName = "RandomColor";
    window_class.hIconSm = LoadIconA(nullptr, IDI_EXCLAMATION);
    RegisterClassExA(&window_class);

    HWND window = CreateWindowExA(WS_EX_LEFT,
                                  "RandomColor",
                                  "The Random Color Program",
                                  WS_VISIBLE,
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
        std::cerr << "colour_flash: no window could be opened (is there a display?)\n";
        return 1;
    }

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
