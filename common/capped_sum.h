// capped_sum: adds two whole numbers and keeps the result inside the range of an int.
// A sum past the largest int stops at the largest, one past the smallest stops at
// the smallest, where plain int arithmetic would overflow.
#pragma once

#include <algorithm>
#include <limits>

// The sum is worked out in a long long, which holds the sum of any two ints (and
// of an int and twice an int), and is then held to the range of an int:
//   capped_sum(2147483000, 1000) is 2147483647, capped_sum(-5, 3) is -2.
constexpr int capped_sum(long long first, long long second)
{
    const long long sum = first + second;
    return static_cast<int>(std::clamp<long long>(
        sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
