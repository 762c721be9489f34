// shared_counter: two objects of one class show the same class-wide number.
// Shows a static data member: one value shared by every object of the class.
#include <iostream>

class Counter {
public:
    static int shared_count;  // belongs to the class, not to any one object
};

int Counter::shared_count = 3;

int main()
{
    Counter first_counter;
    Counter second_counter;

    Counter::shared_count = 5;
    std::cout << first_counter.shared_count << std::endl;
    std::cout << second_counter.shared_count << std::endl;

    Counter::shared_count = 6;
    std::cout << first_counter.shared_count << std::endl;
    std::cout << second_counter.shared_count << std::endl;
    return 0;
}
