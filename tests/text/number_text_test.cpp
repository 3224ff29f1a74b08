/*
 * Pins down the exact text of two double formatters with tables of values and expected strings.
 * The first rounds to six significant digits with a lowercase exponent, the second to fifteen with
 * an uppercase one and a choosable decimal separator. Both drop trailing zeros.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Case {
    double value;
    const char* text;
};

TEST(ReportNumber, PercentGWithPrecisionSix)
{
    // An exponent of 6 reaches the precision, so 1000000 turns into 1e+06 while 999999 stays
    // plain.
    const Case cases[] = {{12.3456789, "12.3457"},
                          {0.0001, "0.0001"},
                          {0.00001234, "1.234e-05"},
                          {1.234567e6, "1.23457e+06"},
                          {100, "100"},
                          {2.5, "2.5"},
                          {0, "0"},
                          {1000000, "1e+06"},
                          {999999, "999999"},
                          {-0.5, "-0.5"},
                          {1e100, "1e+100"},
                          {123456.7, "123457"}};
    for (const Case& c : cases)
        EXPECT_EQ(reportNumber(c.value), c.text) << c.value;
}

TEST(WindowNumber, FifteenSignificantDigits)
{
    // As a double, 0.1 + 0.2 is 0.30000000000000004; rounding to fifteen digits removes that tail.
    const Case cases[] = {{0.1 + 0.2, "0.3"},
                          {1.0 / 3.0, "0.333333333333333"},
                          {2.5, "2.5"},
                          {0, "0"},
                          {-1, "-1"},
                          {0.0001, "0.0001"},
                          {0.00001, "1E-05"},
                          {123456789012345.0, "123456789012345"},
                          {1e15, "1E+15"},
                          {1000000, "1000000"},
                          {0.14285714285714288, "0.142857142857143"}};
    for (const Case& c : cases)
        EXPECT_EQ(windowNumber(c.value), c.text) << c.value;
}

TEST(WindowNumber, LocaleSeparatorAndSpecialValues)
{
    EXPECT_EQ(windowNumber(2.5, ","), "2,5");
    // Only the mantissa's point is swapped; the exponent keeps its form.
    EXPECT_EQ(windowNumber(1.5e-7, ","), "1,5E-07");
    EXPECT_EQ(windowNumber(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

}  // namespace
