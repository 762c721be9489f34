// circle_creator_test: area and circumference for a table of radii, written to 6 digits.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

std::string circle_dialogue(const std::string& area, const std::string& circumference)
{
    return "Welcome to the circle creator!\n"
           "What would you like the radius \n"
           "of the circle to be? "
           "The area of the circle is: " +
           area +
           "\n"
           "The circumference of the circle is: " +
           circumference +
           "\n"
           "Thank you for playing the circle creation game!\n";
}

TEST(CircleCreator, AreaAndCircumference)
{
    const struct {
        const char* radius;
        const char* area;
        const char* circumference;
    } cases[] = {
        {"2", "12.5664", "12.5664"},
        {"1", "3.14159", "6.28318"},
        {"2.5", "19.635", "15.708"},
        {"0", "0", "0"},
        {"-3", "28.2743", "-18.8496"},   // a negative radius is used as typed
        {"0.813", "2.0765", "5.10823"},  // float arithmetic alone would give the area 2.07649
        {"1e30", "inf", "6.28318e+30"},  // the area is too large for a float
    };
    for (const auto& c : cases) {
        const harness::Outcome outcome = harness::play(std::string(c.radius) + "\n");
        EXPECT_EQ(outcome.out, circle_dialogue(c.area, c.circumference)) << c.radius;
        EXPECT_EQ(outcome.end(), "exit 0") << c.radius;
    }
}

}  // namespace
