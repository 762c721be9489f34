// pointer_peek: an integer, its address, a pointer to it and the pointer's own address.
// Shows that a pointer holds the address of another variable and has an address itself.
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

// An address as upper-case hexadecimal digits with leading zeros, two digits for each
// byte of an address, so it reads the same on every system.
std::string address_text(const void* address)
{
    std::ostringstream text;
    text << std::uppercase << std::hex << std::setfill('0')
         << std::setw(static_cast<int>(2 * sizeof address))
         << reinterpret_cast<std::uintptr_t>(address);
    return text.str();
}

int main()
{
    int an_int = 5;
    int* a_pointer = &an_int;

    std::cout << "The value of an_int is: " << an_int
              << "\nThe address of an_int is: " << address_text(&an_int)
              << "\nThe value of a_pointer is " << address_text(a_pointer)
              << "\nThe address of a_pointer is: " << address_text(&a_pointer);
    return 0;
}
