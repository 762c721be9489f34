// prefix_postfix: two counters, one increased after it is written, one before.
// Shows that a postfix increment gives the old value and a prefix increment the new one.
#include <iostream>

int main()
{
    int post_count = 0;
    int pre_count = 0;

    std::cout << post_count++ << std::endl;  // writes 0, then post_count becomes 1
    std::cout << ++pre_count;                // pre_count becomes 1, then 1 is written
    return 0;
}
