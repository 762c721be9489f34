// pair_record: a record of two numbers, changed by a function that is given it by reference.
// Shows a struct with a constructor, and a reference parameter that changes the caller's object.
#include <iostream>

struct NumberPair {
    int first;
    int second;

    NumberPair()
    {
        first = 0;
        second = 0;
    }
};

// Changes the caller's own record, not a copy of it.
void add_five(NumberPair& pair) { pair.second += 5; }

int main()
{
    NumberPair pair;
    add_five(pair);
    std::cout << pair.first << pair.second;
    return 0;
}
