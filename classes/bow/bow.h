// bow: a bow that must be drawn before it fires, and whose shots score at random.
// Shows a small value class: its own state, operations that check it, and copies.
#pragma once

#include <string>

class Bow {
public:
    // Every new bow reseeds the random generator with the current second.
    explicit Bow(std::string bow_colour);

    // Marks the bow drawn and says so.
    void draw();
    // The points of one shot, 0 to 10; an undrawn bow cannot fire and scores 0.
    int fire();

private:
    std::string colour_;  // the bow's name in every message
    bool drawn_;          // once drawn, the bow stays drawn
    int rating_;          // kept with the bow and copied with it; scoring ignores it
};
