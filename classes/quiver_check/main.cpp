// quiver_check: one yellow bow is fired before it is drawn, drawn, and fired again.
// Shows a class whose operations check the object's own state before they act.
#include <iostream>

#include "bow.h"

// Each step is announced before the bow answers it.
void test_the_bow()
{
    std::cout << "yellow bow created" << std::endl;
    Bow yellow_bow("yellow");

    std::cout << "attempting to fire yellow bow" << std::endl;
    yellow_bow.fire();

    std::cout << "drawing the bow" << std::endl;
    yellow_bow.draw();

    std::cout << "attempting to fire yellow bow" << std::endl;
    yellow_bow.fire();
}

int main()
{
    test_the_bow();
    return 0;
}
