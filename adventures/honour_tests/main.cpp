// honour_tests: three rooms, three temptations; only the honourable answer leads on.
// Shows yes-or-no answers read as truth values (1 for yes, 0 for no) and an early end.
#include <iostream>

#include "console.h"

// Tells the story in a straight line: each room prints its question, reads one truth value and
// either ends the program or falls through to the next room. Answering 1 fails in all three rooms,
// so only three zeros reach the happy ending. The endings all return 0, so the exit status does
// not tell a win from a loss; only the text does.
int main()
{
    std::cout << "Welcome to the Three Tests of Honour.\n"
                 "An evil wizard has kidnapped a damsel and it is up to you to rescue her.\n"
                 "He says you must pass the three tests of honour in his Labyrinth of Doom.";

    std::cout << "\n\nYou enter the first room. \n"
                 "It is full of so much gold you can hardly believe it. \n"
                 "Do you take the gold (1 for yes, 0 for No)? ";
    // No line break follows the question: at a terminal the player's Enter supplies it, while in
    // piped output the congratulations continue on the same line.
    const bool takes_gold = read_truth();
    if (takes_gold) {
        std::cout << "\nYou keep the gold, but you have failed the first test. \nGame Over.\n\n";
        return 0;
    }

    std::cout << "Congratulations, you have passed the first test of honour!\n\n"
                 "You move into the second room. It is full of sparkling diamonds\n"
                 "Do you take the diamonds (1 for yes, 0 for No)? ";
    const bool takes_diamonds = read_truth();
    if (takes_diamonds) {
        std::cout << "You take the diamonds, but you have failed the second test.\n"
                     "You have proven your greed. \nGame Over.\n\n";
        return 0;
    }

    std::cout << "Congratulations, you have passed the first and second test of honour.\n\n"
                 "You enter the third room. \n"
                 "A poor peasant is being attacked by a dragon!\n"
                 "Do you ignore the peasant and move on (1 for yes, 0 for No)?";
    // Here 1 means leaving the peasant to the dragon, so 0 is still the honourable answer and the
    // check keeps the shape of the two before it.
    const bool ignores_peasant = read_truth();
    if (ignores_peasant) {
        std::cout << "\nAs you sneak by, the dragon turns his attention to you.\n"
                     "He burns you to a crisp with one breath. You are dead.\nGame Over.\n\n";
        return 0;
    }

    std::cout << "Congratulations, you have passed all three tests!\n\n"
                 "You exit the labyrinth and confront the evil wizard.\n\n"
                 "He tries to turn you into a frog, but you manage to evade.\n"
                 "With one swing of your sword it is over.\n\n"
                 "You and the damsel live happily ever after.\n\n"
                 "The End.\n\n";
    return 0;
}
