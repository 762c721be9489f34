// pair_class: two numbers change places through accessors that return references.
// Shows member functions that return a modifiable reference to a private field.
#include <iostream>

class Pair {
public:
    Pair(int first_value, int second_value)
    {
        first_ = first_value;
        second_ = second_value;
    }

    // The caller reads and writes the field itself through these.
    int& first_ref() { return first_; }
    int& second_ref() { return second_; }

private:
    int first_;
    int second_;
};

int main()
{
    Pair pair(5, 3);
    pair.first_ref() = 3;
    pair.second_ref() = 5;
    std::cout << pair.first_ref() << pair.second_ref();
    return 0;
}
