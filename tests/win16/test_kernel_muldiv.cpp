#include <gtest/gtest.h>

#include <windows.h>

TEST(MulDiv, RoundsToTheNearestAndReportsWhatDoesNotFit) {
    struct Case {
        int a, b, c, result;
    } cases[] = {
        {46, 7, 4, 81},                                             // 80.5: halves round away from zero
        {1, 7, 4, 2},                                               // 1.75
        {5, 7, 4, 9},                                               // 8.75
        {3, 7, 4, 5},                                               // 5.25
        {-46, 7, 4, -81},  {46, -7, -4, 81}, {32767, 2, 2, 32767},  // the product may exceed 16 bits
        {0, 5, 3, 0},      {1, 1, 0, -1},                           // no divisor
        {32767, 4, 2, -1},                                          // the result does not fit 16 bits
    };
    for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}
