#pragma once

#include <functional>
#include <optional>
#include <vector>

// A linear programme to minimise, built a column and a row at a time, and solved
// with COIN-OR CLP.
class LinearProgramme {
public:
    static constexpr double kUnbounded = 1e300;

    int addColumn(double lower, double upper, double cost);
    int addRow(double lower, double upper);
    void set(int row, int column, double value);

    // The optimal column values, or nothing when the solver finds no optimum
    // (infeasible, unbounded, or it gave up), or when its data are beyond what the
    // solver handles: a value other than ±kUnbounded that is NaN or from 1e20 on,
    // or a coefficient other than 0 below 1e-20.
    // check is called now and then while the solver works (every 50 iterations, and
    // every few hundredths of a second at most) with the iterations done so far. It
    // may throw, Cancelled say: the solver then stops at once and what it threw comes
    // back.
    using Check = std::function<void(long iterations)>;
    std::optional<std::vector<double>> minimise(const Check& check = {}) const;

private:
    std::vector<double> m_colLower, m_colUpper, m_cost;
    std::vector<double> m_rowLower, m_rowUpper;
    std::vector<int> m_rows, m_cols;
    std::vector<double> m_values;
};
