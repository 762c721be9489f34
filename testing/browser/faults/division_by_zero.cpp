// division_by_zero: shares the sweets among the children, but nobody checks
// that there are any children.
#include <iostream>

int main()
{
    int sweets = 0;
    int children = 0;
    std::cout << "How many sweets? ";
    std::cin >> sweets;
    std::cout << "How many children? ";
    std::cin >> children;
    std::cout << "Each child gets " << sweets / children << " sweets.\n";
}
