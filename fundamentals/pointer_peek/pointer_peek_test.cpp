// pointer_peek_test: the form of the four lines, and which addresses agree.
#include <gtest/gtest.h>

#include <regex>

#include "harness.h"

namespace {

TEST(PointerPeek, ThePointerHoldsTheAddressOfTheInteger)
{
    const harness::Outcome outcome = harness::play("");
    EXPECT_EQ(outcome.end(), "exit 0");

    // Upper-case hexadecimal with leading zeros, two digits for each byte of an address.
    const std::string address = "([0-9A-F]{" + std::to_string(2 * sizeof(void*)) + "})";
    const std::regex lines(
        "The value of an_int is: 5\n"
        "The address of an_int is: " +
        address +
        "\n"
        "The value of a_pointer is " +
        address +
        "\n"
        "The address of a_pointer is: " +
        address);  // and no line break after it
    std::smatch addresses;
    ASSERT_TRUE(std::regex_match(outcome.out, addresses, lines)) << outcome.out;
    EXPECT_EQ(addresses[1], addresses[2]);
    EXPECT_NE(addresses[3], addresses[1]);
}

}  // namespace
