// static_local: two counting functions, called four times each.
// Shows that a static local keeps its value between calls and an ordinary local does not.
#include <iostream>

// Counts its calls: the static counter is set to 0 once, when the program starts.
int increment_static()
{
    static int counter = 0;
    ++counter;
    return counter;
}

// Starts again from 0 at every call, so it always gives 1.
int increment_local()
{
    int counter = 0;
    ++counter;
    return counter;
}

int main()
{
    for (int pass_number = 0; pass_number < 4; ++pass_number) {
        std::cout << "incrementing both variables" << std::endl;
        std::cout << "value of function1 is: " << increment_static() << std::endl;
        std::cout << "value of function2 is: " << increment_local() << std::endl;
    }
    return 0;
}
