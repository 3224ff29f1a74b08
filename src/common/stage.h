#pragma once

#include <vector>

// Which step long work is at, as a code with its numbers; each face says it in its
// own words. The codes of one limit's search also name what a limit of the curve is
// doing while it is under way.
enum class StageCode : unsigned char {
    // Reading a scene file: the list read now, done of total.
    SceneLeftPoints,
    SceneRightPoints,
    SceneSources,
    SceneMeasures,
    // The searches along the rows: done of total.
    Rows,
    Generations,
    StartRoutes,
    PreparingRows,
    PreparingGrid,  // points: the positions a row is sampled at
    StepsProgramme,
    StepsAligning,
    BendSweepPass,
    StraightLine,
    SecondDifferenceProgramme,
    RefiningProgrammes,
    // One turn limit's search.
    LimitStarting,
    HeadingProgramme,
    LowerBound,
    GridProgramme,
    KnotProgramme,
    SmoothestRoute,
    RefiningHeadings,
    RefiningLinearProgrammes,
    StraightRoute,
    LimitDone,
    // The curve: the limits under way, or, when none is, done of total limits.
    Limits,
};

// A limit of the curve under way and its search's stage.
struct LimitUnderWay {
    double limitDeg = 0.0;
    StageCode stage = StageCode::LimitStarting;

    bool operator==(const LimitUnderWay&) const = default;
};

struct Stage {
    StageCode code = StageCode::Rows;
    long long done = -1;  // items done of total where the stage counts them (-1: it does not)
    long long total = -1;
    long long points = 0;               // PreparingGrid: the positions a row is sampled at
    std::vector<LimitUnderWay> limits;  // Limits: those under way

    bool operator==(const Stage&) const = default;
};
