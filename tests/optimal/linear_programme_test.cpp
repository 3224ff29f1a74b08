// The linear programme wrapper: why a programme has an answer or none.
#include "optimal/linear_programme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr double kNone = LinearProgramme::kUnbounded;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

const char* nameOf(LpStatus status)
{
    switch (status) {
    case LpStatus::Optimal: return "Optimal";
    case LpStatus::Infeasible: return "Infeasible";
    case LpStatus::Unbounded: return "Unbounded";
    case LpStatus::GaveUp: return "GaveUp";
    case LpStatus::BadData: return "BadData";
    }
    return "?";
}

// Two columns x (0) and y (1) with the given bounds and costs, and the rows
// lower ≤ a·x + b·y ≤ upper.
struct Row {
    double lower, a, b, upper;
};
LinearProgramme twoColumns(double xLo, double xHi, double xCost, double yLo, double yHi, double yCost,
                           std::initializer_list<Row> rows)
{
    LinearProgramme lp;
    lp.addColumn(xLo, xHi, xCost);
    lp.addColumn(yLo, yHi, yCost);
    for (const Row& r : rows) {
        const int row = lp.addRow(r.lower, r.upper);
        lp.set(row, 0, r.a);
        lp.set(row, 1, r.b);
    }
    return lp;
}

TEST(LinearProgramme, SaysWhyAProgrammeHasAnAnswerOrNone)
{
    struct Case {
        const char* name;
        std::function<LinearProgramme()> build;
        LpStatus status;
        std::vector<double> values;  // the least, derived by hand, where Optimal
    } const cases[] = {
        // x + 2y = (x + y) + y, and 2y = (x + y) − (x − y) ≥ 3 − 1, so y ≥ 1 and the
        // cost is at least 3 + 1 = 4: reached with x + y = 3, y = 1, so x = 2.
        {"least of x + 2y with x + y ≥ 3, x − y ≤ 1",
         [] {
             return twoColumns(0, kNone, 1, 0, kNone, 2, {{3, 1, 1, kNone}, {-kNone, 1, -1, 1}});
         },
         LpStatus::Optimal,
         {2, 1}},
        // Without rows each column goes to the end its cost favours; an infinity is no
        // bound, as kUnbounded is.
        {"bounds alone: least of x − y, −1 ≤ x ≤ 2, 0 ≤ y ≤ 5",
         [] { return twoColumns(-1, 2, 1, 0, 5, -1, {}); },
         LpStatus::Optimal,
         {-1, 5}},
        // x = 3 − y and the cost is 3 + y with y ≥ 0 (x ≤ +∞): y = 0, x = 3.
        {"an equality row and an infinite bound",
         [] {
             return twoColumns(-kInf, kInf, 1, 0, kInf, 2, {{3, 1, 1, 3}});
         },
         LpStatus::Optimal,
         {3, 0}},
        {"a row no column's bounds can meet: x ≤ 1 and x ≥ 2",
         [] {
             return twoColumns(0, 1, 1, 0, 1, 1, {{2, 1, 0, kNone}});
         },
         LpStatus::Infeasible,
         {}},
        {"two rows that contradict each other: x + y ≤ 1 and x + y ≥ 2",
         [] {
             return twoColumns(0, kNone, 1, 0, kNone, 1, {{-kNone, 1, 1, 1}, {2, 1, 1, kNone}});
         },
         LpStatus::Infeasible,
         {}},
        // Along x = y = t every row holds and the cost −2t falls without end.
        {"least of −x − y with x − y ≤ 1",
         [] {
             return twoColumns(0, kNone, -1, 0, kNone, -1, {{-kNone, 1, -1, 1}});
         },
         LpStatus::Unbounded,
         {}},
        // x = −t, y = t keeps x + y ≥ 0 and the cost x falls without end.
        {"least of a free x with x + y ≥ 0",
         [] {
             return twoColumns(-kNone, kNone, 1, 0, kNone, 0, {{0, 1, 1, kNone}});
         },
         LpStatus::Unbounded,
         {}},
        // Both: no values keep y ≥ 2 with y ≤ 1, and x alone would fall without end.
        // The primal simplex, which has the last word, looks for values first.
        {"infeasible, though unbounded were it feasible",
         [] {
             return twoColumns(0, kNone, -1, 0, 1, 0, {{2, 0, 1, kNone}});
         },
         LpStatus::Infeasible,
         {}},
        {"a bound from 1e20 on that is not kUnbounded",
         [] { return twoColumns(0, 1e25, 1, 0, 1, 1, {}); },
         LpStatus::BadData,
         {}},
        {"a row bound past 1e20",
         [] {
             return twoColumns(0, 1, 1, 0, 1, 1, {{-1e21, 1, 1, 1}});
         },
         LpStatus::BadData,
         {}},
        {"a NaN cost", [] { return twoColumns(0, 1, kNan, 0, 1, 1, {}); }, LpStatus::BadData, {}},
        {"a coefficient below 1e-20",
         [] {
             return twoColumns(0, 1, 1, 0, 1, 1, {{0, 1e-30, 1, 1}});
         },
         LpStatus::BadData,
         {}},
        {"a coefficient of 1e20",
         [] {
             return twoColumns(0, 1, 1, 0, 1, 1, {{0, 1e20, 1, 1}});
         },
         LpStatus::BadData,
         {}},
        // Bad data is found before the solver is asked, even where the rest has no answer.
        {"bad data in an infeasible programme",
         [] {
             return twoColumns(0, 1, 1, 0, 1, kNan, {{2, 1, 0, kNone}});
         },
         LpStatus::BadData,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LpSolution solution = c.build().minimise();
        EXPECT_STREQ(nameOf(solution.status), nameOf(c.status));
        EXPECT_EQ(solution.optimal(), c.status == LpStatus::Optimal);
        ASSERT_EQ(solution.values.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(solution.values[i], c.values[i], 1e-9) << "column " << i;
    }
}

}  // namespace
