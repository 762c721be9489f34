// first_message_box: one message box with an OK and a Cancel button.
// Shows the entry point of a window program and a call of the windowing
// system; the button that closes the box becomes the exit status.
#include <iostream>

#include "window_services.h"

// The exit status when no box could be shown (OK gives 1, Cancel 2).
constexpr int no_box_status = 3;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int button = MessageBoxA(nullptr,
                             "Windows Programming is Easy!!",
                             "My First Message Box",
                             MB_OKCANCEL | MB_ICONINFORMATION);
    // Any other answer means that no box was shown: 0 on most systems, -1
    // where no desktop could be reached.
    if (button != IDOK && button != IDCANCEL) {
        std::cerr
            << "first_message_box: the message box could not be shown (is there a display?)\n";
        return no_box_status;
    }
    return button;
}
