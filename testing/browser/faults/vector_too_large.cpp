// vector_too_large: asks a vector for more elements than it can ever hold.
// Nothing catches the std::length_error it throws, so the program ends in
// std::terminate, which names the exception, and then aborts.
#include <iostream>
#include <vector>

int main()
{
    std::vector<int> scores;
    std::cout << "Making room for the scores..." << std::endl;
    scores.resize(scores.max_size() + 1);
    std::cout << "There is room for " << scores.size() << " scores." << std::endl;
}
