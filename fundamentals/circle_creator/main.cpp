// circle_creator: the area and the circumference of a circle of any radius.
// Shows single-precision floating values, a constant, and arithmetic between them.
#include <iostream>

#include "console.h"

int main()
{
    const float pi = 3.141592f;

    std::cout << "Welcome to the circle creator!" << std::endl;
    std::cout << "What would you like the radius " << std::endl;
    std::cout << "of the circle to be? ";
    const float radius = read_float();

    // Worked out in double precision from the float values, then stored as float.
    const float area = static_cast<float>(static_cast<double>(pi) * radius * radius);
    const float circumference = static_cast<float>((static_cast<double>(radius) + radius) * pi);

    std::cout << "The area of the circle is: " << area << std::endl;
    std::cout << "The circumference of the circle is: " << circumference << std::endl;
    std::cout << "Thank you for playing the circle creation game!" << std::endl;
    return 0;
}
