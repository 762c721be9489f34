// entry: the main() of every window program, which hands over to WinMain as
// the windowing system's start-up code would, and lets SDL put the display back.
#include <SDL.h>

#include <string>

#include "window_services.h"

struct ProgramInstance {
    int unused;
};

int main(int argument_count, char** arguments)
{
    static ProgramInstance this_program{};
    std::string command_line;
    for (int i = 1; i < argument_count; ++i) {
        command_line += (i > 1 ? " " : "") + std::string(arguments[i]);
    }
    const int status = WinMain(&this_program, nullptr, command_line.data(), SW_SHOWNORMAL);
    SDL_Quit();
    return status;
}
