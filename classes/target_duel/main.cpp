// target_duel: a red bow and a blue bow shoot at a target for two rounds.
// Shows a class that holds objects of another class, copies of them, and
// running means kept in single-precision members.
#include <iostream>

#include "bow.h"
#include "console.h"

class Duel {
public:
    explicit Duel(int round_count);

    // Shoots every round and announces the result; gives 1 when the duel is over.
    int run();

private:
    int rounds_;
    float red_average_;
    Bow red_bow_;
    float blue_average_;
    Bow blue_bow_;
};

// A copy of the bow it is given. The competitors are copies of freshly made
// bows: making a bow reseeds the random generator, copying one does not.
Bow copy_of(const Bow& bow) { return bow; }

Duel::Duel(int round_count)
    : rounds_(round_count),
      red_average_(0.0f),
      red_bow_(copy_of(Bow("red"))),
      blue_average_(0.0f),
      blue_bow_(copy_of(Bow("blue")))
{
}

// The mean of the scores after round `round` (counted from 0), from the mean
// before it and the new score.
float updated_average(float average, int round, int score)
{
    return static_cast<float>((score + round * static_cast<double>(average)) / (round + 1));
}

int Duel::run()
{
    for (int round = 0; round < rounds_; ++round) {
        std::cout << "now on round " << round + 1 << "." << std::endl;
        red_bow_.draw();
        blue_bow_.draw();
        red_average_ = updated_average(red_average_, round, red_bow_.fire());
        blue_average_ = updated_average(blue_average_, round, blue_bow_.fire());
    }

    if (red_average_ == blue_average_) {
        std::cout << "We have a tie!!! \n";
    } else if (red_average_ > blue_average_) {
        std::cout << "red wins her hand!! \n";
    } else {
        std::cout << "blue wins her hand!! \n";
    }
    return 1;
}

int main()
{
    Duel duel(2);
    duel.run();

    // Waits for one number before the program ends; the number is not used.
    console().read_int_or_end();
    return 0;
}
