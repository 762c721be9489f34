// number_guess: find the number from 1 to 100 that the program has picked.
// Shows a loop that runs until a condition holds, with a count of its rounds.
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "console.h"

int main()
{
    std::cout << "Welcome to the number guessing game!!! \n"
              << "I have picked a number between 1 and 100. \n \n";

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const int secret_number = std::rand() % 100 + 1;
    int guess = 0;  // never equal to the secret number, so the loop asks at least once
    int guess_count = 0;

    while (guess != secret_number) {
        std::cout << "What would you like to guess? \n";
        guess = read_int();
        if (guess < secret_number) {
            std::cout << "\nYou guessed to low!!! \n \n";
        } else if (guess > secret_number) {
            std::cout << "\nYou guessed to high!!! \n \n";
        }
        ++guess_count;
    }

    std::cout << "\nYou guessed it!!! \n"
              << "It took you " << guess_count << " guesses.";
    return 0;
}
