// times_table_test: the whole table, tab by tab.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(TimesTable, TheWholeTable)
{
    const harness::Outcome outcome = harness::play("");
    // The products are spelled out, not computed, so a mistake in the program's loops cannot be
    // repeated here. A tab follows each product, the ninth too, so every row ends in a tab and a
    // newline, while the heading has no tab after its 9.
    const std::string expected =
        "A multiplication table:\n"
        "  1\t2\t3\t4\t5\t6\t7\t8\t9\n"
        "  ----------------------------------------------------------------\n"
        "1| 1\t2\t3\t4\t5\t6\t7\t8\t9\t\n"
        "2| 2\t4\t6\t8\t10\t12\t14\t16\t18\t\n"
        "3| 3\t6\t9\t12\t15\t18\t21\t24\t27\t\n"
        "4| 4\t8\t12\t16\t20\t24\t28\t32\t36\t\n"
        "5| 5\t10\t15\t20\t25\t30\t35\t40\t45\t\n"
        "6| 6\t12\t18\t24\t30\t36\t42\t48\t54\t\n"
        "7| 7\t14\t21\t28\t35\t42\t49\t56\t63\t\n"
        "8| 8\t16\t24\t32\t40\t48\t56\t64\t72\t\n"
        "9| 9\t18\t27\t36\t45\t54\t63\t72\t81\t\n";
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.end(), "exit 0");
}

}  // namespace
