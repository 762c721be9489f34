// dragon_warning: the same warning, called out four times.
// Shows a program-wide text string and a counting loop.
#include <iostream>
#include <string>

std::string warning = "A dragon is coming, take cover!!!";

int main()
{
    for (int call = 0; call < 4; ++call) {
        std::cout << warning << std::endl;
    }
    return 0;
}
