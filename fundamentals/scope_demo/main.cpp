// scope_demo: a program-wide variable next to two functions with variables of the same names.
// Shows scope, and that a function changing its own parameter leaves the caller's alone.
#include <iostream>

int global = 5;

// a and b are copies of the caller's values: changing a here changes only this copy.
int subtract(int a, int b)
{
    std::cout << "The value of subtract's a is: " << a << std::endl;
    std::cout << "The value of subtract's b is: " << b << std::endl;
    a = a - b + global;
    return a;
}

int main()
{
    int a = 5;
    int b = 3;

    std::cout << "The value of main's a is: " << a << std::endl;
    std::cout << "The value of main's b is: " << b << std::endl;
    std::cout << "The value of global is: " << global << std::endl;

    global = subtract(a, b) + 2;

    std::cout << "The value of main's a now is: " << a << std::endl;
    std::cout << "The value of global now is: " << global << std::endl;
    return 0;
}
