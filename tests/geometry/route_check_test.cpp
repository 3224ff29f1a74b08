// The checks every optimal answer passes: one finite position per row, strictly inside
// the corridor moved in by the clearance (at the point on a pinch row the answer names),
// within its turn limit.
#include "geometry/route_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using Kind = RouteFlaw::Kind;

TEST(RouteCheck, EachRuleRefusesWhatBreaksIt)
{
    // Rows 0 … 3 from x = 0 to 10; row 2 pinched to the point x = 5.
    const std::vector<double> left{0, 0, 5, 0}, right{10, 10, 5, 10};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> route;
        double clearance;
        std::optional<double> limit;
        std::vector<int> pinch;
        std::optional<Kind> flaw;
        int row;
    } cases[] = {
        {"inside, through the named pinch", {5, 5, 5, 5}, 0, std::nullopt, {2}, std::nullopt, -1},
        {"the pinch not named", {5, 5, 5, 5}, 0, std::nullopt, {}, Kind::Outside, 2},
        {"beside the pinch's point", {5, 5, 5.000001, 5}, 0, std::nullopt, {2}, Kind::Outside, 2},
        {"on a wall", {0, 5, 5, 5}, 0, std::nullopt, {2}, Kind::Outside, 0},
        {"beyond a wall", {5, 11, 5, 5}, 0, std::nullopt, {2}, Kind::Outside, 1},
        {"a row short", {5, 5, 5}, 0, std::nullopt, {2}, Kind::WrongSize, -1},
        {"not a number", {5, nan, 5, 5}, 0, std::nullopt, {2}, Kind::NotFinite, 1},
        {"infinite", {5, 5, 5, INFINITY}, 0, std::nullopt, {2}, Kind::NotFinite, 3},
        {"within the clearance of a wall", {1.5, 5, 5, 5}, 2, std::nullopt, {}, Kind::Outside, 0},
        {"a turn above the limit", {5, 5, 5, 8}, 0, 45.0, {2}, Kind::AboveTurnLimit, -1},
        {"a turn within it", {5, 5, 5, 5.5}, 0, 45.0, {2}, std::nullopt, -1},
    };
    for (const auto& c : cases) {
        // A clearance closes the pinch row: that case runs on rows without it.
        const std::vector<double> l = c.clearance > 0 ? std::vector<double>{0, 0, 0, 0} : left;
        const std::vector<double> r = c.clearance > 0 ? std::vector<double>{10, 10, 10, 10} : right;
        const auto flaw = routeFlaw(c.route, l, r, c.clearance, c.limit, c.pinch);
        ASSERT_EQ(flaw.has_value(), c.flaw.has_value()) << c.name;
        if (flaw) {
            EXPECT_EQ(flaw->kind, *c.flaw) << c.name;
            if (c.row >= 0) {
                EXPECT_EQ(flaw->row, c.row) << c.name;
            }
        }
    }
    // A clearance no row can give: nothing fits.
    EXPECT_TRUE(routeFlaw(std::vector<double>{5, 5, 5, 5}, {0, 0, 0, 0}, {10, 10, 10, 10}, 6, std::nullopt));
}

}  // namespace
