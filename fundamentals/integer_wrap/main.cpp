// integer_wrap: one past the largest value of two integer types.
// Shows that unsigned and short integers wrap around instead of growing.
#include <cstdint>
#include <iostream>

int main()
{
    std::uint32_t unsigned_value = 4294967295;  // all 32 bits set
    std::int16_t short_value = 32767;           // the largest 16-bit value

    std::cout << "Unsigned int's value is: " << unsigned_value << std::endl;
    std::cout << "Short's value is: " << short_value << std::endl;

    // Unsigned arithmetic goes round modulo 2 to the 32nd power: the sum is 0.
    unsigned_value = unsigned_value + 1;
    // The sum 32768 is worked out as an int; stored back in 16 bits it becomes -32768.
    short_value = static_cast<std::int16_t>(short_value + 1);

    std::cout << std::endl;
    std::cout << "Unsigned int's new value is: " << unsigned_value << std::endl;
    std::cout << "Short's new value is: " << short_value << std::endl;
    return 0;
}
