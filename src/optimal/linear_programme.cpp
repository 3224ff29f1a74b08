#include "optimal/linear_programme.h"

#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

int LinearProgramme::addColumn(double lower, double upper, double cost)
{
    m_colLower.push_back(lower);
    m_colUpper.push_back(upper);
    m_cost.push_back(cost);
    return static_cast<int>(m_cost.size()) - 1;
}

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

namespace {

// CLP reads a bound from 1e27 on as none, and stops the process on an assertion for
// values past 1e100 or a matrix so badly scaled that its objective overflows: data
// beyond these are not handed to it.
constexpr double kLargestData = 1e20;
constexpr double kSmallestCoefficient = 1e-20;

// ±kUnbounded (or an infinity) stands for no bound; any other value is data.
bool solvable(double v)
{
    return std::fabs(v) < kLargestData || std::fabs(v) == LinearProgramme::kUnbounded || std::isinf(v);
}
bool solvableCoefficient(double v)
{
    return v == 0 || (std::fabs(v) >= kSmallestCoefficient && std::fabs(v) < kLargestData);
}

constexpr long kIterationsPerCheck = 50;
constexpr auto kTimePerCheck = std::chrono::milliseconds(30);
// What the solver's progress tells stays within an int.
constexpr long kMostTold = 1L << 29;

// Tells progress between the solver's iterations (every kIterationsPerCheck, and a few
// times a second), and stops the solver when it throws. The solver keeps a copy of
// the handler: the state is shared.
class Poll : public ClpEventHandler {
public:
    struct State {
        const Progress* progress = nullptr;
        long columns = 0;
        long iterations = 0, lastChecked = 0;
        std::chrono::steady_clock::time_point next;
        std::exception_ptr thrown;
    };
    explicit Poll(State* state) : m_state(state) {}
    ClpEventHandler* clone() const override { return new Poll(*this); }

    int event(Event whichEvent) override
    {
        constexpr int kCarryOn = -1, kStop = 0;
        if (m_state->thrown)
            return kStop;
        // Every event is a chance to listen (a factorization of a large programme
        // takes a while between iterations); what the solver does stays as it would.
        const int plain = ClpEventHandler::event(whichEvent);
        if (whichEvent == endOfIteration)
            ++m_state->iterations;
        const auto now = std::chrono::steady_clock::now();
        const bool due = m_state->iterations - m_state->lastChecked >= kIterationsPerCheck || now >= m_state->next;
        if (plain != kCarryOn || !due)
            return plain;
        m_state->next = now + kTimePerCheck;
        m_state->lastChecked = m_state->iterations;
        try {
            const long done = std::min(m_state->iterations, kMostTold);
            (*m_state->progress)(static_cast<int>(done),
                                 static_cast<int>(done + std::min(m_state->columns, kMostTold)));
        } catch (...) {
            m_state->thrown = std::current_exception();
            return kStop;
        }
        return kCarryOn;
    }

private:
    State* m_state;
};

}  // namespace

LpSolution LinearProgramme::minimise(const Progress& progress) const
{
    for (const auto* data : {&m_colLower, &m_colUpper, &m_rowLower, &m_rowUpper, &m_cost})
        if (!std::all_of(data->begin(), data->end(), solvable))
            return {LpStatus::BadData, {}};
    if (!std::all_of(m_values.begin(), m_values.end(), solvableCoefficient))
        return {LpStatus::BadData, {}};
    const int columns = static_cast<int>(m_cost.size());
    const int rows = static_cast<int>(m_rowLower.size());
    CoinPackedMatrix matrix(true, m_rows.data(), m_cols.data(), m_values.data(),
                            static_cast<CoinBigIndex>(m_values.size()));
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
    Poll::State polled{&progress, columns, 0, 0, std::chrono::steady_clock::now() + kTimePerCheck, {}};
    if (progress) {
        const Poll poll(&polled);
        model.passInEventHandler(&poll);
    }
    model.dual();
    if (!model.isProvenOptimal() && !polled.thrown)
        model.primal();
    if (polled.thrown)
        std::rethrow_exception(polled.thrown);
    // Where the dual simplex found no least the primal one has the last word, and it
    // seeks a feasible point first: a dual infeasibility it proves is an objective
    // that falls without end.
    if (model.isProvenPrimalInfeasible())
        return {LpStatus::Infeasible, {}};
    if (model.isProvenDualInfeasible())
        return {LpStatus::Unbounded, {}};
    if (!model.isProvenOptimal())
        return {LpStatus::GaveUp, {}};
    const double* x = model.primalColumnSolution();
    return {LpStatus::Optimal, std::vector<double>(x, x + columns)};
}
