// assert_demo: an assertion whose condition never holds ends the program abnormally.
// Shows the assertion facility, kept in every build type by undefining NDEBUG first.
#undef NDEBUG
#include <cassert>
// clang-format off
int main() { assert(5>6); return 0; }
