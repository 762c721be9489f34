// uncaught_exceptions: an exception that nothing in the program catches ends it
// through std::terminate, and so through the program's own termination handler,
// as on the desktop. In WebAssembly such an exception would leave the program
// without it; so main is run inside this catch, linked with --wrap=__main_void
// (the C library's start calls __main_void, which is main or calls it).
#include <exception>

extern "C" int __real___main_void();

extern "C" int __wrap___main_void()
{
    try {
        return __real___main_void();
    } catch (...) {
        std::terminate();
    }
}
