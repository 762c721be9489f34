// bow: a bow that must be drawn before it fires, and whose shots score at random.
// Shows a small value class: its own state, operations that check it, and copies.
#include "bow.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

Bow::Bow(std::string bow_colour)
{
    rating_ = 10;
    drawn_ = false;
    colour_ = bow_colour;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void Bow::draw()
{
    drawn_ = true;
    std::cout << "The " << colour_ << " bow has been drawn." << std::endl;
}

int Bow::fire()
{
    if (!drawn_) {
        // No random value is used for a shot that never happens.
        std::cout << colour_ << " has not been drawn and therefore could not fire." << std::endl;
        return 0;
    }
    const int score = std::rand() % 11;
    if (score == 0) {
        std::cout << colour_ << " missed the target!!!" << std::endl;
    } else {
        std::cout << colour_ << " scored " << score << " points!!!" << std::endl;
    }
    return score;
}
