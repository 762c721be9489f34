// grid_fill: fill a 10 by 10 grid of numbers and write every element.
// Shows a two-dimensional array, filled and read back row by row.
#include <iostream>

int main()
{
    int grid[10][10];  // every element is set by the loops below before it is read

    for (unsigned int row = 0; row < 10; ++row) {
        for (unsigned int column = 0; column < 10; ++column) {
            grid[row][column] = static_cast<int>(row * 10 + column);
            std::cout << grid[row][column] << std::endl;
        }
    }
    return 0;
}
