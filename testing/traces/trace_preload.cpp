// trace_preload: loaded into a program run by the trace recorder (LD_PRELOAD).
// It changes when bytes move, never which bytes:
//   - std::cout sends out what it writes after every output operation, as
//     std::cerr does, so each step of a trace holds what that step wrote;
//   - standard input hands the program one line per read, as a terminal does,
//     so the recorder sees at which step each answer is taken.
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <iostream>

namespace {

struct UnitBuffered {
    UnitBuffered() { std::cout.setf(std::ios::unitbuf); }
};

const UnitBuffered unit_buffered;

}  // namespace

extern "C" ssize_t read(int descriptor, void* buffer, std::size_t size)
{
    if (descriptor != 0) {
        return syscall(SYS_read, descriptor, buffer, size);
    }
    char* bytes = static_cast<char*>(buffer);
    std::size_t taken = 0;
    while (taken < size) {
        const ssize_t got = syscall(SYS_read, 0, bytes + taken, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return taken > 0 ? static_cast<ssize_t>(taken) : got;
        }
        ++taken;
        if (bytes[taken - 1] == '\n') {
            break;
        }
    }
    return static_cast<ssize_t>(taken);
}
