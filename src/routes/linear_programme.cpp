/*
 * Collects a linear programme column by column and row by row, then solves it with CLP for the
 * least cost. Columns and rows are numbered from 0 in the order they are added; set takes those
 * numbers, and the answer holds each column's value at its number. Solving builds a fresh model
 * and leaves the collected data as it was, so a programme can be extended and solved again.
 */
#include "routes/linear_programme.h"

#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cmath>

int LinearProgramme::addColumn(double lower, double upper, double cost)
{
    m_colLower.push_back(lower);
    m_colUpper.push_back(upper);
    m_cost.push_back(cost);
    return static_cast<int>(m_cost.size()) - 1;
}

// Holds lower ≤ Σ value · column ≤ upper, with the values given later through set; equal bounds
// make an equation.
int LinearProgramme::addRow(double lower, double upper)
{
    m_rowLower.push_back(lower);
    m_rowUpper.push_back(upper);
    return static_cast<int>(m_rowLower.size()) - 1;
}

void LinearProgramme::set(int row, int column, double value)
{
    m_rows.push_back(row);
    m_cols.push_back(column);
    m_values.push_back(value);
}

std::optional<std::vector<double>> LinearProgramme::minimise() const
{
    // CLP stops the process on values beyond 1e100; a programme that needs them is
    // one the caller must scale, and gets no answer here.
    constexpr double kLargest = 1e90;
    // A true infinity fails here just as NaN does, so a missing bound has to be given as
    // ±kUnbounded.
    auto sane = [&](double v) { return std::isfinite(v) && (std::fabs(v) < kLargest || std::fabs(v) >= kUnbounded); };
    for (const auto* values : {&m_colLower, &m_colUpper, &m_cost, &m_rowLower, &m_rowUpper, &m_values})
        if (!std::all_of(values->begin(), values->end(), sane))
            return std::nullopt;
    const int columns = static_cast<int>(m_cost.size());
    const int rows = static_cast<int>(m_rowLower.size());
    CoinPackedMatrix matrix(true, m_rows.data(), m_cols.data(), m_values.data(),
                            static_cast<CoinBigIndex>(m_values.size()));
    // The matrix sizes itself by the largest indices among its entries. With three columns and
    // entries only in columns 0 and 1 it would have two, and no longer match the bound and cost
    // arrays.
    matrix.setDimensions(rows, columns);
    // CLP's own infinity stands for "no bound".
    auto bound = [](double v) { return v >= kUnbounded ? COIN_DBL_MAX : v <= -kUnbounded ? -COIN_DBL_MAX : v; };
    std::vector<double> colLower(columns), colUpper(columns), rowLower(rows), rowUpper(rows);
    std::transform(m_colLower.begin(), m_colLower.end(), colLower.begin(), bound);
    std::transform(m_colUpper.begin(), m_colUpper.end(), colUpper.begin(), bound);
    std::transform(m_rowLower.begin(), m_rowLower.end(), rowLower.begin(), bound);
    std::transform(m_rowUpper.begin(), m_rowUpper.end(), rowUpper.begin(), bound);

    ClpSimplex model;
    model.setLogLevel(0);
    model.loadProblem(matrix, colLower.data(), colUpper.data(), m_cost.data(), rowLower.data(), rowUpper.data());
    model.setOptimizationDirection(1);
    model.dual();
    // The primal method gets a second try when the dual one ends without a proof; an infeasible,
    // unbounded or unfinished programme then gives no answer.
    if (!model.isProvenOptimal())
        model.primal();
    if (!model.isProvenOptimal())
        return std::nullopt;
    const double* x = model.primalColumnSolution();
    // The solution array belongs to the model, which dies on return, so the values are copied out.
    return std::vector<double>(x, x + columns);
}
