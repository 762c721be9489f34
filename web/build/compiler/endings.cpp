// endings: a program in the page ends with the signal that a native build gets.
// Every program links this. abort() raises SIGABRT: the C library's own abort
// stops at a WebAssembly trap, which the runner could not tell from the traps
// the compiler puts where code must never run (SIGILL natively). A use of a
// null pointer, or of an offset from it, raises SIGSEGV as on the desktop,
// where the memory around address 0 belongs to no program: WebAssembly lets it
// pass, since there address 0 is ordinary memory, so the compiler checks each
// one (-fsanitize=null,pointer-overflow with the minimal runtime, whose
// handlers these are).
#include <cstdlib>

// The system interface's proc_raise: the runner ends the run with the signal,
// and the program never goes on.
extern "C" __attribute__((import_module("wasi_snapshot_preview1"), import_name("proc_raise"))) int
raise_signal(int signal);

namespace {

// The signals' numbers, as on Linux and in the system interface.
constexpr int abort_signal = 6;
constexpr int segmentation_fault = 11;

[[noreturn]] void end_with(int signal)
{
    raise_signal(signal);
    __builtin_trap();
}

}  // namespace

extern "C" void abort() { end_with(abort_signal); }

extern "C" [[noreturn]] void __ubsan_handle_type_mismatch_minimal_abort()
{
    end_with(segmentation_fault);
}

extern "C" [[noreturn]] void __ubsan_handle_pointer_overflow_minimal_abort()
{
    end_with(segmentation_fault);
}
