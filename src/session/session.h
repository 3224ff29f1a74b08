#pragma once

#include "common/errors.h"
#include "common/progress.h"
#include "evolution/rng.h"
#include "routes/route_command.h"
#include "routes/route_report.h"
#include "scene/scene.h"
#include "search/search_results.h"
#include "text/decimal.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The kinds of point the editor adds and moves, in the order its selectors list them.
enum class PointKind { Source = 0, LeftPoint = 1, RightPoint = 2 };
inline constexpr int kPointKinds = 3;

// The kind at a selector index, or nothing for an index that names none (−1).
std::optional<PointKind> pointKindAt(int index);

// A point of the scene: its kind and its index in that kind's list.
struct PointRef {
    PointKind kind = PointKind::Source;
    int index = 0;
};

// What the move group's three fields hold. They start at x 0, y 0, radius 0.4.
struct MoveFields {
    Decimal x;
    Decimal y;
    Decimal r = Decimal::fromParts(4, 1);
    friend bool operator==(const MoveFields&, const MoveFields&) = default;
};

// One run of the program: the scene, the generator, the corridor table, the routes
// found, the smooth-report flag, the report folder and the move group's fields, with
// the rules that change them. The window and the command-line tool are two faces of
// it; nothing else changes the run's state.
class Session {
public:
    // Reads the scene file at path (name is used in messages) and makes it the run's
    // scene: the generator is seeded with seed, reports go beside the file, the
    // corridor table is filled, and source 1 passes through the move fields as a
    // load selects it. A file that cannot be used throws SceneFileError and leaves
    // the run as it was. The smooth-report flag belongs to the run, not the scene.
    // progress hears how far the file is read and may throw Cancelled to stop.
    void load(const std::filesystem::path& path, const std::string& name, std::uint32_t seed,
              const Progress& progress = {});
    // The same load with a scene already read: reports go into reportFolder.
    void open(Scene scene, std::filesystem::path reportFolder, std::uint32_t seed);
    bool loaded() const { return m_loaded; }

    const Scene& scene() const { return m_scene; }
    // 1 until the smooth route's report has been written in this run: a load, an edit
    // or an undo leaves it as it is.
    int FFF() const { return m_FFF; }
    const Rng& rng() const { return m_rng; }
    const MoveFields& moveFields() const { return m_fields; }

    const std::filesystem::path& reportFolder() const { return m_reportFolder; }
    void setReportFolder(std::filesystem::path folder) { m_reportFolder = std::move(folder); }

    // Refills the corridor table GL/GR from the boundary points (f1).
    void refreshCorridor();

    // What the pointer over the chart reads: the radiation at (x, y) in chart
    // coordinates (row r lies at y = −r), the very double the routes' numbers sum; and
    // the row nearest to y, none above row 0 or below row N.
    double radiationAt(double x, double y) const;
    std::optional<long> rowAt(double y) const;

    // The scene editor.
    int pointCount(PointKind kind) const;
    bool addresses(const PointRef& point) const;
    // Copies the point into the move fields: each field whose value changes stores
    // itself back into the point, as a field edited by the user does. Returns what
    // the fields hold afterwards. A point that does not exist changes nothing.
    MoveFields select(const PointRef& point);
    // A change of a move field: the field takes the value, and the point it addresses
    // (if any) takes it too. A boundary point's y never takes the y of another point
    // of its boundary: the field then shows the point's own y again, which moveY
    // returns. The radius is stored for sources only. Nothing refreshes the table.
    void moveX(const std::optional<PointRef>& target, const Decimal& x);
    Decimal moveY(const std::optional<PointRef>& target, const Decimal& y);
    void setRadius(const std::optional<PointRef>& target, const Decimal& r);
    // Adds a point of the kind (nothing without a kind). A boundary point whose y its
    // boundary already has is refused; an added one is sorted in, and N follows the
    // boundary's last y. The table is refreshed in every case. Returns whether a
    // point was added.
    bool addPoint(std::optional<PointKind> kind, const Decimal& x, const Decimal& y, const Decimal& r);

    // The move fields' values for a point, as a selection would show them, without
    // storing anything (after an undo the point keeps its exact values).
    MoveFields fieldsOf(const PointRef& point) const;
    void setMoveFields(const MoveFields& fields) { m_fields = fields; }

    // Undo and redo of the editor's changes: each add, and each move or radius that
    // changed a stored value, is one step; a step brings back the whole scene as it
    // was (point order, N, per-row arrays, corridor table). The smooth-report flag
    // belongs to the run and stays. A load clears the history. The history keeps the
    // last 200 steps, fewer when their copies of a very large scene would pass 1 GiB.
    // Changes made between these two are one undo step (a point dragged on the chart
    // takes many moves, and the user undoes the drag, not each of them).
    void beginEditGroup()
    {
        m_grouping = true;
        m_groupRecorded = false;
    }
    void endEditGroup() { m_grouping = false; }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool undo();
    bool redo();
    // Counts every change of the scene's points, radii, N or measurements (edits,
    // selections that store, undo, redo, loads): what was computed from the scene at
    // one revision is stale at another.
    std::uint64_t revision() const { return m_revision; }
    // Whether the scene has changes since it was loaded or saved.
    bool modified() const { return m_stateId != m_savedId; }
    // Writes the scene as a scene file, through a temporary file renamed over the
    // old one. Returns no fault when written, otherwise why not.
    WriteFault saveScene(const std::filesystem::path& path);

    // The route commands.
    bool commandAvailable(RouteCommand command) const;
    // Runs a command by the options' method and keeps its route (WX or PX). The evolutionary
    // searches and the random route continue the generator's sequence; the optimal
    // searches draw nothing. Throws std::logic_error for a command the scene does not
    // allow, and ClosedRow when an optimal search finds no route strictly inside the
    // corridor. If the search throws, the run is left as it was.
    RouteResult run(RouteCommand command, const Progress& progress = {});
    // The same by another method than the options name (the options are left as they are).
    RouteResult run(RouteCommand command, SearchMethod method, const Progress& progress = {});
    // What the searches are told: the method of run(command) and the optimal
    // searches' options (the evolutionary ones read none of them). Throws what
    // checkSearchOptions throws for an option out of range and keeps the old options.
    void setSearchOptions(const SearchOptions& options);
    const SearchOptions& searchOptions() const { return m_options; }
    // The least dose under each limit, and under the smallest limit that a route is
    // known to keep when that lies within 0 … 180° and is not listed. Changes
    // nothing: no route is kept, no report written, no number drawn. The options'
    // measure, clearance and effort apply whatever their method (the curve is the
    // optimal searches'). Throws TurnLimitInvalid, TooManyTurnLimits,
    // MemoryBudgetExceeded and ClosedRow; progress may throw Cancelled.
    TradeoffCurve tradeoff(std::span<const double> limitsDeg, const Progress& progress = {}) const;

    // A route found elsewhere (a point of the trade-off curve) as the command would
    // show it: its summary on the scene as it is now. Keeps nothing.
    RouteResult describeRoute(RouteCommand command, SearchMethod method, std::vector<double> route) const;

    // Writes the report the result calls for into the report folder, if any; the
    // smooth route's report counts as written only once it really was.
    std::optional<ReportWrite> writeReport(const RouteResult& result);

private:
    struct State {
        Scene scene;
        std::uint64_t id;
    };
    // Keeps the scene as it is now as one undo step; the change follows.
    void recordEdit();
    void restore(std::vector<State>& from, std::vector<State>& to);

    Scene m_scene;
    std::vector<State> m_undo, m_redo;
    std::uint64_t m_stateId = 0, m_savedId = 0, m_nextId = 1;
    bool m_selecting = false;
    bool m_grouping = false, m_groupRecorded = false;
    std::uint64_t m_revision = 0;  // a selection's write-back is part of the selection, not an edit
    Rng m_rng;
    MoveFields m_fields;
    std::filesystem::path m_reportFolder;
    bool m_loaded = false;
    int m_FFF = 1;
    SearchOptions m_options;
};
