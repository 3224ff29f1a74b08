#include "geometry/measures.h"
#include "geometry/row_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(RowSources, RadOverTheSourcesNearARowIsRadOverAll)
{
    // Sources of every size on and off the rows: radii that end exactly on a row,
    // negative and zero radii, huge centres with huge radii (where a row range in
    // doubles rounds), an infinite radius; Rad at random places and at the rims.
    std::mt19937 gen(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int c = 0; c < 300; ++c) {
        Scene s;
        s.N = pick(gen) % 60;
        const int M = pick(gen) % 40;
        for (int k = 0; k < M; ++k) {
            const int kind = pick(gen);
            double y = (s.N + 10) * unit(gen) - 5, r = 4 * unit(gen);
            if (kind < 15)
                y = std::floor(y), r = std::floor(r);  // the circle ends exactly on a row
            else if (kind < 20)
                r = -r;
            else if (kind < 23)
                r = 0;
            else if (kind < 30)
                y = 1e20 * (unit(gen) - 0.5), r = std::fabs(y) + (pick(gen) - 50);
            else if (kind < 32)
                r = INFINITY;
            else if (kind < 40)
                r = 1e3 * unit(gen);
            s.XR.push_back(20 * unit(gen) - 5);
            s.YR.push_back(y);
            s.RR.push_back(r);
        }
        RowSources near(s);
        // Asked for every stride-th row only, as a thread that takes some rows asks.
        RowSources skipping(s);
        const int stride = 1 + pick(gen) % 4;
        for (int row = 0; row <= s.N; ++row) {
            const auto sources = near.at(row);
            if (row % stride == stride - 1) {
                const auto some = skipping.at(row);
                ASSERT_EQ(std::vector<int>(some.begin(), some.end()), std::vector<int>(sources.begin(), sources.end()))
                    << "case " << c << " row " << row << " stride " << stride;
            }
            std::vector<double> xs{20 * unit(gen) - 5, 0.0};
            for (int k = 0; k < M; ++k)  // on the rim of each source, where d² meets r²
                xs.push_back(s.XR[k] + std::sqrt(std::fabs(s.RR[k] * s.RR[k] - (s.YR[k] - row) * (s.YR[k] - row))));
            for (const double x : xs)
                ASSERT_TRUE(sameBits(Rad(s, sources, x, -row), Rad(s, x, -row)))
                    << "case " << c << " row " << row << " x " << x;
            for (std::size_t k = 1; k < sources.size(); ++k)
                ASSERT_LT(sources[k - 1], sources[k]);  // index order
        }
    }
}

TEST(RowSources, AFarSourceIsNoneOfARowsSources)
{
    Scene s;
    s.N = 10;
    s.XR = {0, 0, 0};
    s.YR = {2, 50, 5};
    s.RR = {1, 3, 0.5};
    RowSources near(s);
    std::vector<std::vector<int>> rows;
    for (int r = 0; r <= s.N; ++r) {
        const auto at = near.at(r);
        rows.emplace_back(at.begin(), at.end());
    }
    // Source 0 reaches row 2 only (rows 1 and 3 are at distance 1 = r, not below it),
    // source 2 row 5; source 1 is far above every row.
    for (int r = 0; r <= s.N; ++r) {
        std::vector<int> want;
        if (r == 2)
            want = {0};
        if (r == 5)
            want = {2};
        EXPECT_EQ(rows[r], want) << r;
    }
}

}  // namespace
