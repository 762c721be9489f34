// entry: the main() of every window program in the browser, which hands over to
// WinMain as the windowing system's start-up code would.
#include "window_services.h"

struct ProgramInstance {
    int unused;
};

int main()
{
    static ProgramInstance this_program{};
    char no_arguments[] = "";
    return WinMain(&this_program, nullptr, no_arguments, SW_SHOWNORMAL);
}
