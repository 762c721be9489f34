// labour_count: Hercules counts his tasks as he completes them.
// Shows a while loop that counts up to a limit.
#include <iostream>

int main()
{
    int tasks_done = 0;
    while (tasks_done < 9) {
        ++tasks_done;
        std::cout << "Hercules has now completed " << tasks_done << " tasks." << std::endl;
    }
    return 0;
}
