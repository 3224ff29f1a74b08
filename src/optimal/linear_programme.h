#pragma once

#include "common/progress.h"

#include <functional>
#include <vector>

// Why a programme has its answer, or has none.
enum class LpStatus {
    Optimal,     // the values are a least
    Infeasible,  // no values keep every bound and row (the solver proved it)
    Unbounded,   // the objective falls without end (the solver proved it)
    GaveUp,      // the solver stopped with neither an answer nor a proof
    BadData,     // the data are beyond what the solver handles: it was not asked
};

struct LpSolution {
    LpStatus status = LpStatus::GaveUp;
    std::vector<double> values;  // the columns' values where Optimal, else none
    bool optimal() const { return status == LpStatus::Optimal; }
};

// A linear programme to minimise, built a column and a row at a time, and solved
// with COIN-OR CLP.
class LinearProgramme {
public:
    static constexpr double kUnbounded = 1e300;

    int addColumn(double lower, double upper, double cost);
    int addRow(double lower, double upper);
    void set(int row, int column, double value);

    // The optimal column values, or why there are none: the solver proved the
    // programme infeasible or unbounded, or gave up, or its data are beyond what the
    // solver handles (a value other than ±kUnbounded that is NaN or from 1e20 on, or
    // a coefficient other than 0 below 1e-20).
    // progress is told now and then while the solver works (every 50 iterations, and
    // every few hundredths of a second at most) the iterations done so far of those
    // and as many more as the programme has columns (the share is not known). When
    // it stops the work, the solver stops at once and what was thrown comes back.
    LpSolution minimise(const Progress& progress = {}) const;

private:
    std::vector<double> m_colLower, m_colUpper, m_cost;
    std::vector<double> m_rowLower, m_rowUpper;
    std::vector<int> m_rows, m_cols;
    std::vector<double> m_values;
};
