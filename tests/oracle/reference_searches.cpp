/*
 * Replays a list of route commands on a scene and returns one result record per command. Each
 * boundary is first turned into one x per row; the commands then draw or search for a route
 * between the two boundaries, and the result is measured for radiation and turning. A single
 * random generator is seeded once and passed through every command, so the number and order of
 * draws are part of the result: an extra, missing or reordered draw changes everything after it.
 * Both searches keep a population in place and accept a trial only when it scores strictly lower.
 */
#include "oracle/reference_searches.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace reference {

namespace {

// The corridor row rule for one row: the x of the boundary on row r, or nothing.
std::optional<double> rowX(const std::vector<double>& xs, const std::vector<double>& ys, int r)
{
    const double y = static_cast<double>(r);
    const std::size_t n = xs.size();
    // The first match in list order wins, so of two points on the same row the earlier one counts.
    // ys must be at least as long as xs.
    for (std::size_t i = 0; i < n; ++i) {
        if (ys[i] == y)
            return xs[i];
        // Only a segment whose y rises across the row is interpolated; a falling one is passed
        // over. Points (0, 0) and (4, 2) give row 1 an x of 4 * 1 / 2 + 0 = 2.
        if (i + 1 < n && ys[i] < y && ys[i + 1] > y)
            return ((xs[i + 1] - xs[i]) * (y - ys[i])) / (ys[i + 1] - ys[i]) + xs[i];
    }
    return std::nullopt;
}

// The move group's decimal field keeps 15 significant digits.
double roundTo15Digits(double value)
{
    char text[64];
    // One digit before the point and 14 after it make the 15. The sum 0.1 + 0.2, held as
    // 0.30000000000000004, comes back as 0.3.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    if (written.ec != std::errc())
        throw std::runtime_error("cannot format a source value");
    double back = 0.0;
    const auto read = std::from_chars(text, written.ptr, back);
    if (read.ec != std::errc())
        throw std::runtime_error("cannot read back a source value");
    return back;
}

// Copying source 1 into a field stores the field's value back only when the
// field's value changes; the fields start at x 0, y 0, radius 0.4.
void passThroughField(double& sceneValue, double fieldStart)
{
    const double fieldValue = roundTo15Digits(sceneValue);
    // A value that rounds exactly to the field's start keeps its own unrounded bits, because the
    // field sees no change.
    if (fieldValue != fieldStart)
        sceneValue = fieldValue;
}

void showRoute(const Scene& scene, Run& run)
{
    const int N = scene.N;
    run.total = 0.0;
    run.radiation.clear();
    for (int i = 0; i <= N; ++i) {
        const double v = rad(scene, run.route[i], -static_cast<double>(i));
        run.total = v + run.total;
        run.radiation.push_back(v);
    }
    run.cosines.clear();
    // Both vectors start at row k and point to its neighbours, so a straight stretch gives -1.
    // With N below 2 the list stays empty.
    for (int k = 1; k <= N - 1; ++k)
        run.cosines.push_back(cosine(run.route[k - 1] - run.route[k], -1.0, run.route[k + 1] - run.route[k], 1.0));
}

}  // namespace

std::vector<double> corridorRows(const std::vector<double>& xs, const std::vector<double>& ys, int N)
{
    std::vector<double> rows(static_cast<std::size_t>(N) + 1, 0.0);
    std::vector<bool> covered(rows.size(), false);
    for (int r = 0; r <= N; ++r) {
        const std::optional<double> x = rowX(xs, ys, r);
        if (x) {
            rows[r] = *x;
            covered[r] = true;
        }
    }

    // Rows before the first covered row have nothing below them to carry from.
    int firstCovered = -1;
    for (int r = 0; r <= N; ++r) {
        if (covered[r]) {
            firstCovered = r;
            break;
        }
    }
    // Starting from the first covered row fills the leading rows in the same pass as the gaps.
    // With N = 5 and only rows 2 and 4 covered, at 5 and 7, the result is 5, 5, 5, 5, 7, 7.
    double current = 0.0;
    if (firstCovered >= 0)
        current = rows[firstCovered];
    else if (!xs.empty())
        current = xs[0];

    for (int r = 0; r <= N; ++r) {
        if (covered[r])
            current = rows[r];
        rows[r] = current;
    }
    return rows;
}

double rad(const Scene& scene, double x, double y)
{
    double sum = 0.0;
    const int M = scene.M();
    if (M <= 0)
        return 0.0;
    for (int i = 0; i < M; ++i) {
        // Chart y is the negated row, so adding it to the source's y gives the row distance: a
        // source at 3 seen from row 3 gives 0.
        const double dy = scene.YR[i] + y;
        const double dx = x - scene.XR[i];
        const double d2 = dy * dy + dx * dx;
        const double r = scene.RR[i];
        // A source adds its radius minus the distance, and nothing from its rim outwards.
        if (d2 < r * r)
            sum = (r - std::sqrt(d2)) + sum;
    }
    return sum;
}

double cosine(double x1, double y1, double x2, double y2)
{
    // A zero-length vector would divide by zero; the route callers always pass a y part of -1 or
    // 1, which rules that out.
    return (x1 * x2 + y1 * y2) / (std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2));
}

double smoothness(const std::vector<double>& GL, const std::vector<double>& GR, const std::vector<double>& route)
{
    const int N = static_cast<int>(route.size()) - 1;
    for (int i = 0; i <= N; ++i) {
        // Touching a boundary already counts as outside. This runs before the short-route exit, so
        // even a one-row route can get the penalty.
        if (route[i] <= GL[i] || route[i] >= GR[i])
            return 1000000.0;
    }
    if (N < 2)
        return 0.0;

    double worst = 0.0;
    for (int k = 1; k <= N - 1; ++k) {
        // Adding 1 turns straight into 0 and sharper turns into larger values, up to 2. The route
        // 0, 1, 0 has vectors (-1, -1) and (-1, 1), cosine 0, so a turn of 1.
        const double t = std::fabs(cosine(route[k - 1] - route[k], -1.0, route[k + 1] - route[k], 1.0) + 1.0);
        if (k == 1)
            worst = t;
        else if (t > worst)
            worst = t;
    }
    return worst;
}

std::vector<double> randomRoute(const Scene& scene, Lcg& rng)
{
    const int N = scene.N;
    const std::vector<double> left = corridorRows(scene.XTL, scene.YTL, N);
    const std::vector<double> right = corridorRows(scene.XTR, scene.YTR, N);
    std::vector<double> x(static_cast<std::size_t>(N) + 1, 0.0);
    for (int i = 0; i <= N; ++i) {
        const double xL = left[i];
        const double xR = right[i];
        const double r = static_cast<double>(rng.rand() % 1000);
        // With xL = 2, xR = 3 and a draw of 500, a is 1.02 and x is 0.51 + 2 + 0.01 = 2.52. The
        // steps stay separate because regrouping floating-point arithmetic can change the last
        // bits.
        const double a = (xR - xL) + 0.02;
        const double b = r * a;
        const double c = b / 1000.0;
        x[i] = (c + xL) + 0.01;
    }
    return x;
}

double rowSearch(const Scene& scene, int row, double xL, double xR, bool matchMeasurement, Lcg& rng)
{
    // Rows without a measurement (added after the load) count as measured 0.
    double measured = 0.0;
    if (matchMeasurement && row >= 0 && static_cast<std::size_t>(row) < scene.WR.size())
        measured = scene.WR[row];

    auto f = [&](double x) {
        double value;
        if (matchMeasurement)
            value = std::fabs(rad(scene, x, -static_cast<double>(row)) - measured);
        else
            value = std::fabs(rad(scene, x, -static_cast<double>(row)));
        // The penalty replaces the score on or beyond either bound. If xL >= xR every candidate
        // scores the same, no trial is accepted, and the first starting position is returned.
        if (x <= xL || x >= xR)
            value = 100000000.0;
        return value;
    };

    double pos[100];
    double fit[100];
    const double w = xR - xL;
    for (int k = 0; k < 100; ++k) {
        const double r = static_cast<double>(rng.rand() % 1000);
        // A draw of 0 lands exactly on xL, which f penalises.
        pos[k] = (r * w) / 1000.0 + xL;
        fit[k] = f(pos[k]);
    }

    for (int g = 0; g < 100; ++g) {
        for (int k = 0; k < 100; ++k) {
            // Separate statements fix the order of the three draws. The indices may coincide with
            // each other or with k; when b equals c, the trial is simply pos[a]. One call always
            // uses 100 + 100 * 100 * 3 = 30100 draws.
            const int a = rng.rand() % 100;
            const int b = rng.rand() % 100;
            const int c = rng.rand() % 100;
            // Positions 2, 5 and 3 for a, b and c give (5 - 3) * 0.6 + 2 = 3.2.
            const double t = (pos[b] - pos[c]) * 0.6 + pos[a];
            const double ft = f(t);
            // The replacement is visible to later k in the same generation. On a tie the old
            // position stays.
            if (ft < fit[k]) {
                fit[k] = ft;
                pos[k] = t;
            }
        }
    }

    int best = 0;
    for (int k = 1; k < 100; ++k) {
        // Equal scores go to the lowest index.
        if (fit[k] < fit[best])
            best = k;
    }
    return pos[best];
}

std::vector<double> smoothRoute(const std::vector<double>& GL, const std::vector<double>& GR, Lcg& rng)
{
    const int N = static_cast<int>(GL.size()) - 1;
    const std::size_t rows = static_cast<std::size_t>(N) + 1;
    std::vector<std::vector<double>> population(400, std::vector<double>(rows, 0.0));
    std::vector<double> fitness(400, 0.0);

    for (int m = 0; m < 400; ++m) {
        for (int j = 0; j <= N; ++j) {
            const double r = static_cast<double>(rng.rand() % 1000);
            population[m][j] = ((GR[j] - GL[j]) * r) / 1000.0 + GL[j];
        }
        fitness[m] = smoothness(GL, GR, population[m]);
    }

    std::vector<double> trial(rows, 0.0);
    for (int g = 0; g < 400; ++g) {
        for (int m = 0; m < 400; ++m) {
            const int a = rng.rand() % 400;
            const int b = rng.rand() % 400;
            const int c = rng.rand() % 400;
            for (int j = 0; j <= N; ++j) {
                // Drawn for every row, even when the parent's value is kept. Draws 0 to 39 keep it
                // and 40 to 99 take the mutated value, since 40 / 100.0 is not below 0.4.
                const int d = rng.rand() % 100;
                if (static_cast<double>(d) / 100.0 < 0.4)
                    trial[j] = population[m][j];
                else
                    trial[j] = (population[b][j] - population[c][j]) * 0.6 + population[a][j];
            }
            const double ft = smoothness(GL, GR, trial);
            if (ft < fitness[m]) {
                fitness[m] = ft;
                // This copies the trial, so the buffer can be reused for the next member.
                population[m] = trial;
            }
        }
    }

    int best = 0;
    for (int m = 1; m < 400; ++m) {
        if (fitness[m] < fitness[best])
            best = m;
    }
    return population[best];
}

std::vector<Run> runCommands(Scene scene, std::uint32_t seed, const std::vector<std::string>& commands)
{
    Lcg rng;
    rng.srand(seed);

    // The load selects source 1 in the move group, which copies it through the
    // decimal fields x, y, radius in this order.
    if (scene.M() > 0) {
        passThroughField(scene.XR[0], 0.0);
        passThroughField(scene.YR[0], 0.0);
        passThroughField(scene.RR[0], 0.4);
    }

    const int N = scene.N;
    scene.GL = corridorRows(scene.XTL, scene.YTL, N);
    scene.GR = corridorRows(scene.XTR, scene.YTR, N);

    std::vector<Run> runs;
    for (const std::string& command : commands) {
        Run run;
        run.command = command;
        if (command == "random") {
            run.route = randomRoute(scene, rng);
            showRoute(scene, run);
            run.smoothness = smoothness(scene.GL, scene.GR, run.route);
        } else if (command == "inverse" || command == "least") {
            // Checked only when the command is reached; throwing here discards the runs already
            // collected.
            if (!scene.hasMeasurements())
                throw std::invalid_argument("the scene has no measured radiation: " + command);
            const bool inverse = command == "inverse";
            const std::vector<double> left = corridorRows(scene.XTL, scene.YTL, N);
            const std::vector<double> right = corridorRows(scene.XTR, scene.YTR, N);
            run.route.assign(static_cast<std::size_t>(N) + 1, 0.0);
            // Rows are searched from 0 upwards on the shared generator, so each row starts where
            // the previous one left it.
            for (int i = 0; i <= N; ++i)
                run.route[i] = rowSearch(scene, i, left[i], right[i], inverse, rng);
            showRoute(scene, run);
            if (!inverse)
                run.smoothness = smoothness(scene.GL, scene.GR, run.route);
        } else if (command == "smooth") {
            scene.GL = corridorRows(scene.XTL, scene.YTL, N);
            scene.GR = corridorRows(scene.XTR, scene.YTR, N);
            run.route = smoothRoute(scene.GL, scene.GR, rng);
            showRoute(scene, run);
            run.smoothness = smoothness(scene.GL, scene.GR, run.route);
        } else {
            throw std::invalid_argument("unknown command: " + command);
        }
        runs.push_back(run);
    }
    return runs;
}

}  // namespace reference
