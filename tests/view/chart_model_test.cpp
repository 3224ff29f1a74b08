#include "view/chart_model.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(ChartModel, EveryNameOnceThroughGrowthReserveAndClear)
{
    // The name table grows as series are added (and at once with reserve): a name
    // must be refused however many series came after it, and free again after clear.
    for (const std::size_t reserved : {std::size_t{0}, std::size_t{5}, std::size_t{5000}}) {
        ChartModel m;
        m.reserve(reserved);
        for (int k = 0; k < 3000; ++k)
            m.add("line" + std::to_string(k)).xs = {double(k)};
        ASSERT_EQ(m.count(), 3000);
        for (const int k : {0, 1, 15, 16, 17, 1023, 1024, 2999})
            EXPECT_THROW(m.add("line" + std::to_string(k)), std::invalid_argument) << reserved << ": " << k;
        EXPECT_EQ(m.count(), 3000);  // a refused name adds nothing
        // Series stay where they were added, whatever the table did.
        for (const int k : {0, 1234, 2999}) {
            EXPECT_EQ(m[k].name, "line" + std::to_string(k));
            EXPECT_EQ(m[k].xs, std::vector<double>{double(k)});
        }
        m.add("line3000");
        m.clear();
        EXPECT_EQ(m.count(), 0);
        EXPECT_NO_THROW(m.add("line0"));
        EXPECT_THROW(m.add("line0"), std::invalid_argument);
    }
}

TEST(ChartModel, ACopyKeepsItsNames)
{
    ChartModel m;
    m.add("TL");
    m.add("TR");
    ChartModel copy = m;
    EXPECT_THROW(copy.add("TR"), std::invalid_argument);
    copy.add("Rad");
    EXPECT_NO_THROW(m.add("Rad"));  // the original did not see the copy's series
}

}  // namespace
