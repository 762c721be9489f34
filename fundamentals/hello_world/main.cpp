// hello_world: the first program.
// Shows the smallest whole program: one line of text on standard output.
#include <iostream>

int main()
{
    std::cout << "Hello World!!!";
    return 0;
}
