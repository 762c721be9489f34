// sum_two: add two whole numbers that the user types.
// Shows a function with arguments and a result, and a 32-bit sum that wraps around.
#include <iostream>

#include "console.h"

// The sum in 32-bit two's-complement arithmetic: past the largest int it wraps around
// to the smallest. Unsigned numbers wrap by rule, so the two are added as unsigned and
// the sum is turned back into an int; adding them as int would overflow instead.
int add_two(int first, int second)
{
    const unsigned int sum = static_cast<unsigned int>(first) + static_cast<unsigned int>(second);
    return static_cast<int>(sum);
}

int main()
{
    std::cout << "Enter the first value to be summed: ";
    const int first_value = read_int();
    std::cout << "\nEnter the second: ";
    const int second_value = read_int();

    const int sum = add_two(first_value, second_value);
    std::cout << "\nThe sum is: " << sum << std::endl;
    return 0;
}
