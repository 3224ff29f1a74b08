#include "common/errors.h"
#include "routes/route_command.h"
#include "search/search_method.h"
#include "search/search_options.h"

#include <gtest/gtest.h>

#include <limits>

// The window's method selector and the CLI's --method name one method each way; an
// index the selector does not list (nothing selected) falls back to evolution.
TEST(SearchMethod, IndexAndNameReadBackAsTheSameMethod)
{
    for (const SearchMethod m : {SearchMethod::Evolution, SearchMethod::Optimal}) {
        EXPECT_EQ(methodAtIndex(methodIndex(m)), m);
        EXPECT_EQ(methodFromName(methodName(m)), m);
    }
    EXPECT_NE(methodIndex(SearchMethod::Evolution), methodIndex(SearchMethod::Optimal));
    EXPECT_EQ(methodIndex(SearchMethod::Evolution), 0);  // the selector's first entry, as settings keep it
    for (const int none : {-1, 2, 100})
        EXPECT_EQ(methodAtIndex(none), SearchMethod::Evolution) << none;
    EXPECT_EQ(methodFromName("Optimal"), std::nullopt);  // names are exact; the CLI folds case itself
}

// Which options a command reads, as the window's fields and the CLI's refusals take it:
// the evolutionary searches read none; the match follows the measurements and keeps
// no clearance; the curve is the optimal searches' under either method.
TEST(SearchOptions, EachCommandReadsWhatItsSearchTakes)
{
    const OptionUse none{};
    const OptionUse all{.maxTurn = true, .clearance = true, .measure = true, .effort = true};
    const struct {
        std::optional<RouteCommand> command;
        SearchMethod method;
        OptionUse use;
    } cases[] = {
        {RouteCommand::Random, SearchMethod::Optimal, none},
        {RouteCommand::Inverse, SearchMethod::Optimal, none},
        {RouteCommand::Least, SearchMethod::Optimal, all},
        {RouteCommand::Smooth, SearchMethod::Optimal, {.clearance = true}},
        {RouteCommand::Least, SearchMethod::Evolution, none},
        {RouteCommand::Smooth, SearchMethod::Evolution, none},
        {std::nullopt, SearchMethod::Evolution, all},
        {std::nullopt, SearchMethod::Optimal, all},
    };
    for (const auto& c : cases)
        EXPECT_EQ(optionUse(c.command, c.method), c.use)
            << (c.command ? commandName(*c.command) : "curve") << ' ' << methodName(c.method);
}

// One check for every option, whichever method reads it; a value at the edge of its
// range passes.
TEST(SearchOptions, OutOfRangeOptionsAreRefusedByName)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NO_THROW(checkSearchOptions({}));
    EXPECT_NO_THROW(checkSearchOptions({.maxTurnDeg = 180.0, .clearance = 0.0, .effort = kMostSearchEffort}));
    EXPECT_THROW(checkSearchOptions({.maxTurnDeg = 0.0}), TurnLimitInvalid);
    EXPECT_THROW(checkSearchOptions({.method = SearchMethod::Evolution, .maxTurnDeg = 180.5}), TurnLimitInvalid);
    for (const double c : {-1e-300, inf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(checkSearchOptions({.clearance = c}), ClearanceInvalid) << c;
    for (const int effort : {0, kMostSearchEffort + 1})
        EXPECT_THROW(checkSearchOptions({.effort = effort}), SearchEffortInvalid) << effort;
}
