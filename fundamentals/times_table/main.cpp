// times_table: the multiplication table from 1 x 1 to 9 x 9.
// Shows two nested loops and columns lined up with tab characters.
#include <iostream>

int main()
{
    std::cout << "A multiplication table:" << std::endl;
    std::cout << "  1\t2\t3\t4\t5\t6\t7\t8\t9" << std::endl;
    std::cout << "  ------------------"
              << "-----------------------"
              << "-----------------------" << std::endl;

    for (int row = 1; row < 10; ++row) {
        std::cout << row << "| ";
        for (int column = 1; column < 10; ++column) {
            std::cout << row * column << '\t';
        }
        std::cout << std::endl;
    }
    return 0;
}
