#include "session/session.h"

#include "evolution/random_route.h"
#include "evolution/row_search.h"
#include "evolution/smooth_route.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "optimal/optimal_search.h"
#include "scene/scene_file.h"
#include "scene/scene_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Bubble sort by y with every pass, as the boundary has always been sorted: points
// of equal y keep their order.
void sortBoundary(std::vector<double>& xs, std::vector<double>& ys)
{
    const std::size_t T = ys.size();
    for (std::size_t p = 1; p < T; ++p)
        for (std::size_t j = 0; j + p < T; ++j)
            if (ys[j] > ys[j + 1]) {
                std::swap(ys[j], ys[j + 1]);
                std::swap(xs[j], xs[j + 1]);
            }
}

// The memory a copy of the scene holds.
std::size_t sceneBytes(const Scene& s)
{
    std::size_t values = 0;
    for (const auto* list : {&s.XTL, &s.YTL, &s.XTR, &s.YTR, &s.XR, &s.YR, &s.RR, &s.WR, &s.WX, &s.PX, &s.GL, &s.GR})
        values += list->size();
    return sizeof(Scene) + values * sizeof(double);
}

bool hasY(const std::vector<double>& ys, double y)
{
    return std::find(ys.begin(), ys.end(), y) != ys.end();
}

// A kind's point lists (the radius only for sources), const or not as the scene is.
template <class SceneRef>
struct PointLists {
    SceneRef* xs;
    SceneRef* ys;
    SceneRef* rs;
};

template <class S>
auto listsOf(S& scene, PointKind kind)
{
    using List = std::remove_reference_t<decltype((scene.XR))>;
    switch (kind) {
    case PointKind::Source: return PointLists<List>{&scene.XR, &scene.YR, &scene.RR};
    case PointKind::LeftPoint: return PointLists<List>{&scene.XTL, &scene.YTL, nullptr};
    case PointKind::RightPoint: return PointLists<List>{&scene.XTR, &scene.YTR, nullptr};
    }
    return PointLists<List>{};
}

}  // namespace

std::optional<PointKind> pointKindAt(int index)
{
    if (index < 0 || index >= kPointKinds)
        return std::nullopt;
    return static_cast<PointKind>(index);
}

namespace {

// A load shows source 1 in the move fields, which hold 15 significant digits and store
// what they show: a value that rounds past the largest double there (from
// 1.7976931348623151e308 on) would read back as no number, and the source would be
// lost. Such a file is refused instead.
void checkSourceOneFitsTheFields(const Scene& scene, const std::string& name)
{
    if (scene.M() == 0)
        return;
    const std::pair<SceneField, double> values[] = {{SceneField::SourceX, scene.XR[0]},
                                                    {SceneField::SourceY, scene.YR[0]},
                                                    {SceneField::SourceRadius, scene.RR[0]}};
    for (const auto& [field, value] : values) {
        const double inField = Decimal::fromDouble(value).toDouble();
        if (std::fabs(value) > 1 && !(std::isfinite(inField) && inField != 0))
            throw SceneFileError(
                name, 0, 0,
                {.code = SceneFault::Code::SourceOneBeyondFields, .field = field, .index = 1, .value = value});
    }
}

}  // namespace

void Session::load(const std::filesystem::path& path, const std::string& name, std::uint32_t seed,
                   const Progress& progress)
{
    Scene loaded = readSceneFile(path, name, progress);
    checkSourceOneFitsTheFields(loaded, name);
    open(std::move(loaded), std::filesystem::absolute(path).parent_path(), seed);
}

void Session::open(Scene scene, std::filesystem::path reportFolder, std::uint32_t seed)
{
    scene.fitRows();
    m_rng.srand(seed);
    m_scene = std::move(scene);
    m_reportFolder = std::move(reportFolder);
    m_loaded = true;
    m_undo.clear();
    m_redo.clear();
    m_stateId = m_savedId = m_nextId++;
    ++m_revision;
    refreshCorridor();
    // A load selects the first source in the move group.
    if (pointCount(PointKind::Source) > 0)
        select({PointKind::Source, 0});
}

void Session::refreshCorridor()
{
    f1(m_scene);
}

double Session::radiationAt(double x, double y) const
{
    return Rad(m_scene, x, y);
}

std::optional<long> Session::rowAt(double y) const
{
    const long row = std::lround(-y);
    if (row < 0 || row > m_scene.N)
        return std::nullopt;
    return row;
}

int Session::pointCount(PointKind kind) const
{
    switch (kind) {
    case PointKind::Source: return m_scene.M();
    case PointKind::LeftPoint: return m_scene.TL();
    case PointKind::RightPoint: return m_scene.TR();
    }
    return 0;
}

bool Session::addresses(const PointRef& point) const
{
    return point.index >= 0 && point.index < pointCount(point.kind);
}

MoveFields Session::fieldsOf(const PointRef& point) const
{
    MoveFields f = m_fields;
    if (!addresses(point))
        return f;
    const auto lists = listsOf(m_scene, point.kind);
    const auto s = static_cast<std::size_t>(point.index);
    f.x = Decimal::fromDouble((*lists.xs)[s]);
    f.y = Decimal::fromDouble((*lists.ys)[s]);
    if (lists.rs)
        f.r = Decimal::fromDouble((*lists.rs)[s]);
    return f;
}

void Session::recordEdit()
{
    ++m_revision;
    if (m_selecting)
        return;
    if (m_grouping && m_groupRecorded) {
        m_stateId = m_nextId++;  // still a change since the save, within the one step
        return;
    }
    m_groupRecorded = m_grouping;
    constexpr std::size_t kHistory = 200;
    constexpr std::size_t kHistoryBytes = std::size_t{1} << 30;
    m_undo.push_back({m_scene, m_stateId});
    const std::size_t stepBytes = sceneBytes(m_scene);
    while (m_undo.size() > kHistory || (m_undo.size() > 1 && m_undo.size() * stepBytes > kHistoryBytes))
        m_undo.erase(m_undo.begin());
    m_redo.clear();
    m_stateId = m_nextId++;
}

void Session::restore(std::vector<State>& from, std::vector<State>& to)
{
    to.push_back({m_scene, m_stateId});
    State back = std::move(from.back());
    from.pop_back();
    m_scene = std::move(back.scene);
    ++m_revision;
    m_stateId = back.id;
}

bool Session::undo()
{
    if (m_undo.empty())
        return false;
    restore(m_undo, m_redo);
    return true;
}

bool Session::redo()
{
    if (m_redo.empty())
        return false;
    restore(m_redo, m_undo);
    return true;
}

WriteFault Session::saveScene(const std::filesystem::path& path)
{
    const WriteFault error = writeFileReplacing(path, formatScene(m_scene));
    if (!error)
        m_savedId = m_stateId;
    return error;
}

MoveFields Session::select(const PointRef& point)
{
    if (!addresses(point))
        return m_fields;
    m_selecting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_selecting};
    const auto lists = listsOf(m_scene, point.kind);
    const auto s = static_cast<std::size_t>(point.index);
    // Each copy that changes a field runs that field's change, in this order.
    const Decimal x = Decimal::fromDouble((*lists.xs)[s]);
    if (!(x == m_fields.x))
        moveX(point, x);
    const Decimal y = Decimal::fromDouble((*lists.ys)[s]);
    if (!(y == m_fields.y))
        moveY(point, y);
    if (lists.rs) {
        const Decimal r = Decimal::fromDouble((*lists.rs)[s]);
        if (!(r == m_fields.r))
            setRadius(point, r);
    }
    return m_fields;
}

namespace {
bool sameDouble(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}
}  // namespace

void Session::moveX(const std::optional<PointRef>& target, const Decimal& x)
{
    m_fields.x = x;
    if (!target || !addresses(*target))
        return;
    double& stored = (*listsOf(m_scene, target->kind).xs)[static_cast<std::size_t>(target->index)];
    if (sameDouble(stored, x.toDouble()))
        return;
    recordEdit();  // copies the scene; `stored` still refers to the live one
    stored = x.toDouble();
}

Decimal Session::moveY(const std::optional<PointRef>& target, const Decimal& y)
{
    m_fields.y = y;
    if (!target || !addresses(*target))
        return m_fields.y;
    const auto s = static_cast<std::size_t>(target->index);
    std::vector<double>& ys = *listsOf(m_scene, target->kind).ys;
    const double v = y.toDouble();
    if (target->kind == PointKind::Source || !hasY(ys, v)) {
        if (!sameDouble(ys[s], v)) {
            recordEdit();
            (*listsOf(m_scene, target->kind).ys)[s] = v;
        }
        return m_fields.y;
    }
    // Two points of one boundary never share a y: the field shows the point's own y
    // again, and that change is a change of the field like any other.
    const Decimal old = Decimal::fromDouble(ys[s]);
    if (!(old == m_fields.y))
        return moveY(target, old);
    return m_fields.y;
}

void Session::setRadius(const std::optional<PointRef>& target, const Decimal& r)
{
    m_fields.r = r;
    if (target && target->kind == PointKind::Source && addresses(*target) &&
        !sameDouble(m_scene.RR[static_cast<std::size_t>(target->index)], r.toDouble())) {
        recordEdit();
        m_scene.RR[static_cast<std::size_t>(target->index)] = r.toDouble();
    }
}

bool Session::addPoint(std::optional<PointKind> kind, const Decimal& x, const Decimal& y, const Decimal& r)
{
    bool added = false;
    const double X = x.toDouble();
    const double Y = y.toDouble();
    if (kind == PointKind::Source) {
        recordEdit();
        m_scene.XR.push_back(X);
        m_scene.YR.push_back(Y);
        m_scene.RR.push_back(r.toDouble());
        added = true;
    } else if (kind) {
        const auto lists = listsOf(m_scene, *kind);
        std::vector<double>& xs = *lists.xs;
        std::vector<double>& ys = *lists.ys;
        if (!hasY(ys, Y)) {
            recordEdit();
            xs.push_back(X);
            ys.push_back(Y);
            sortBoundary(xs, ys);
            // The boundary reaches beyond the last row: the corridor grows with it.
            if (ys.back() > m_scene.N) {
                m_scene.N = ys.back() >= kMaxRowIndex ? kMaxRowIndex : static_cast<int>(ys.back());
                m_scene.fitRows();
            }
            added = true;
        }
    }
    refreshCorridor();
    return added;
}

bool Session::commandAvailable(RouteCommand command) const
{
    return m_loaded && (!commandInfo(command).needsMeasurements || m_scene.hasMeasurements());
}

RouteResult Session::run(RouteCommand command, const Progress& progress)
{
    return run(command, m_options.method, progress);
}

namespace {

// A route is shown only with numbers of its own that are numbers: an overflow is
// refused, never printed as a result. (The cosines and the smoothness are left as
// their rule makes them.)
void requireFinite(const RouteResult& result)
{
    for (std::size_t i = 0; i < result.route.size(); ++i)
        if (!std::isfinite(result.route[i]))
            throw ResultNotFinite("position", static_cast<int>(i));
    for (std::size_t i = 0; i < result.summary.radiation.size(); ++i)
        if (!std::isfinite(result.summary.radiation[i]))
            throw ResultNotFinite("radiation", static_cast<int>(i));
    const std::pair<const char*, double> whole[] = {{"total", result.summary.total},
                                                    {"dose along the path", result.summary.pathDose},
                                                    {"length", result.summary.length}};
    for (const auto& [what, value] : whole)
        if (!std::isfinite(value))
            throw ResultNotFinite(what, -1);
}

// What an optimal answer adds to the route's result.
void takeProof(RouteResult& result, OptimalRoute& found)
{
    result.provenOptimal = found.proof.provenOptimal;
    result.maxTurnDeg = found.maxTurnDeg;
    if (found.proof.lowerBound && found.proof.gap)
        result.turnBound = TurnBound{*found.proof.lowerBound, *found.proof.gap};
    result.pinchRows = std::move(found.pinchRows);
    result.measure = found.measure;
}

}  // namespace

RouteResult Session::run(RouteCommand command, SearchMethod method, const Progress& progress)
{
    if (!commandAvailable(command))
        throw std::logic_error("the scene does not allow the command " + std::string(commandName(command)));
    // Work on copies and keep them only once the search is done, so a search that
    // throws leaves the run as it was.
    Rng rng = m_rng;
    Scene scene = m_scene;
    RouteResult result;
    result.command = command;
    result.method = method;
    const bool optimal = method == SearchMethod::Optimal;
    switch (command) {
    case RouteCommand::Random: result.route = randomRoute(scene, rng); break;
    case RouteCommand::Inverse:
    case RouteCommand::Least:
        if (optimal) {
            OptimalRoute found = findOptimalRoute(
                scene, command == RouteCommand::Inverse ? OptimalTask::Match : OptimalTask::Least, m_options, progress);
            scene.WX = std::move(found.route);
            takeProof(result, found);
        } else {
            scene.WX = searchRows(
                scene, command == RouteCommand::Inverse ? RowObjective::MatchMeasurement : RowObjective::LeastRadiation,
                rng, progress);
        }
        result.route = scene.WX;
        break;
    case RouteCommand::Smooth:
        f1(scene);
        if (optimal) {
            OptimalRoute found = findOptimalRoute(scene, OptimalTask::Smooth, m_options, progress);
            scene.PX = std::move(found.route);
            takeProof(result, found);
        } else {
            scene.PX = DE1(scene.GL, scene.GR, rng, progress);
        }
        result.route = scene.PX;
        break;
    }
    // The random route is its summary's work; after a search the summary reports as
    // its last step, so a progress shown stays at its end and can still stop it.
    Progress summaryProgress;
    if (progress)
        summaryProgress =
            command == RouteCommand::Random ? progress : Progress([&](int, int total) { progress(total, total); });
    result.summary = summarizeRoute(scene, result.route, commandInfo(command).reportsSmoothness, summaryProgress);
    requireFinite(result);
    m_scene = std::move(scene);
    m_rng = rng;
    return result;
}

void Session::setSearchOptions(const SearchOptions& options)
{
    checkSearchOptions(options);
    m_options = options;
}

TradeoffCurve Session::tradeoff(std::span<const double> limitsDeg, const Progress& progress) const
{
    if (!m_loaded)
        throw std::logic_error("no scene is loaded");
    return findDoseTurnCurve(m_scene, limitsDeg, m_options, progress);
}

RouteResult Session::describeRoute(RouteCommand command, SearchMethod method, std::vector<double> route) const
{
    if (!m_loaded || route.size() != static_cast<std::size_t>(m_scene.N) + 1)
        throw std::logic_error("the route does not fit the scene");
    RouteResult result;
    result.command = command;
    result.method = method;
    result.route = std::move(route);
    result.summary = summarizeRoute(m_scene, result.route, commandInfo(command).reportsSmoothness);
    return result;
}

std::optional<ReportWrite> Session::writeReport(const RouteResult& result)
{
    const auto report = commandReport(result, m_FFF == 1);
    if (!report)
        return std::nullopt;
    ReportWrite w;
    w.file = m_reportFolder / report->name;
    w.error = writeFileReplacing(w.file, report->bytes);
    if (!w.error && result.command == RouteCommand::Smooth)
        m_FFF = 0;
    return w;
}
