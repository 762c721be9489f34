// at_past_the_end: asks at() for an element one past the end of a vector.
// at() checks the position and throws std::out_of_range, which the program
// catches, and the program goes on.
#include <iostream>
#include <stdexcept>
#include <vector>

int main()
{
    std::vector<int> scores = {12, 7, 30};
    int position = 0;
    std::cout << "Which score (0 to 2)? ";
    std::cin >> position;
    try {
        int score = scores.at(static_cast<std::size_t>(position));
        std::cout << "Score " << position << " is " << score << ".\n";
    } catch (const std::out_of_range&) {
        std::cout << "There is no score " << position << ".\n";
    }
    std::cout << "Scores kept: " << scores.size() << '\n';
}
