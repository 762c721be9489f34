// window_services: the one header that the window programs include.
// On Windows it is the system's own headers; elsewhere our stand-in supplies
// the same names, so the programs read the same on every system.
#pragma once

#ifdef _WIN32
#include <ddraw.h>
#include <windows.h>
#else
#include "stand_in/direct_draw.h"
#include "stand_in/win32.h"
#endif
