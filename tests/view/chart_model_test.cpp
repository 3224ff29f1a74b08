#include "view/chart_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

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
            EXPECT_EQ(m[k].xs, (Coords{double(k)}));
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

// Names added as new are checked at the next add: a name taken by one of them is
// refused as any other, and two alike among them are a fault of the one adding.
TEST(ChartModel, NamesAddedAsNewAreCheckedAtTheNextAdd)
{
    ChartModel m;
    for (int k = 0; k < 1000; ++k)
        m.addNew("line" + std::to_string(k));
    EXPECT_THROW(m.add("line999"), std::invalid_argument);
    EXPECT_THROW(m.add("line0"), std::invalid_argument);
    EXPECT_EQ(m.count(), 1000);
    EXPECT_NO_THROW(m.add("route"));
    EXPECT_EQ(m[1000].name, "route");
    m.addNew("more");
    EXPECT_THROW(m.add("more"), std::invalid_argument);

    ChartModel twice;
    twice.addNew("a");
    twice.addNew("a");
    EXPECT_THROW(twice.add("b"), std::logic_error);
}

// A series' coordinates hold their values through the move from in place to the heap
// and back, and copies are values of their own.
TEST(ChartModel, CoordsKeepTheirValuesAsTheyGrowAndAreCleared)
{
    for (const std::size_t count : {0, 1, 2, 3, 4, 5, 17, 1000}) {
        for (const std::size_t reserved : {0, 2, 3, 64}) {
            Coords c;
            c.reserve(reserved);
            std::vector<double> want;
            for (std::size_t k = 0; k < count; ++k) {
                c.push_back(0.5 * double(k) - 3);
                want.push_back(0.5 * double(k) - 3);
                ASSERT_EQ(c.size(), want.size());
                ASSERT_TRUE(std::equal(c.begin(), c.end(), want.begin())) << count << " " << reserved << " " << k;
            }
            const Coords copy = c;
            c.clear();
            EXPECT_TRUE(c.empty());
            ASSERT_EQ(copy.size(), count);
            EXPECT_TRUE(std::equal(copy.begin(), copy.end(), want.begin()));
            // Used again after a clear: in place first, whatever it held before.
            c.push_back(7);
            c.push_back(8);
            c.push_back(9);
            EXPECT_EQ(c, (Coords{7, 8, 9}));
            EXPECT_EQ(c.front(), 7);
            EXPECT_EQ(c.back(), 9);
            EXPECT_THROW((void)c.at(3), std::out_of_range);
            c.assign(want.data(), want.data() + want.size());
            EXPECT_TRUE(std::equal(c.begin(), c.end(), want.begin(), want.end()));
        }
    }
}

}  // namespace
