// deep_recursion: writes the numbers from 1 up to the one it reads, one call a
// number: each call first lets the calls below it write the smaller numbers.
#include <iostream>

void count_up_to(int number)
{
    if (number == 0) {
        return;
    }
    count_up_to(number - 1);
    std::cout << number << '\n';
}

int main()
{
    std::cout << "Up to which number? ";
    int last = 0;
    std::cin >> last;
    count_up_to(last);
}
