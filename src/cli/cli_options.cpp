/*
 * Parses the command line into an Options object and decides whether the program may go on.
 * parseCliOptions registers the options in groups on one CLI11 app, each bound by reference to a
 * field of Options or to a callback that fills one. Values are checked while parsing; combinations
 * of options, method and commands are checked afterwards, when the whole line is known. The result
 * is empty when work should start, and otherwise holds the exit code, with the help or the error
 * already written to the given streams.
 */
#include "cli/cli_options.h"

#include "common/errors.h"
#include "routes/route_command.h"
#include "view/view_transform.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

namespace {

// Printed at the head of the help, both on request and after a parse error. It spells out the JSON
// keys and exit codes by hand, so a change to either has to be carried over here.
const char* const kDescription =
    "Runs route commands on a scene file without the window.\n"
    "\n"
    "Loads SCENE as the window does, seeds one random generator with --seed and runs the\n"
    "COMMANDs in order on that one sequence, exactly as pressing the window's buttons one\n"
    "after another after a load:\n"
    "  random   a random route through the corridor\n"
    "  inverse  the route whose radiation matches the measurements (needs measurements)\n"
    "  least    the least radioactive route (needs measurements)\n"
    "  smooth   the smoothest route\n"
    "  tradeoff the least dose under each turn limit of --turn-limits (the optimal\n"
    "           method; changes nothing and draws no random numbers)\n"
    "With --method optimal, smooth, least and inverse use exact and provably good\n"
    "searches instead, which draw no random numbers; least then takes the least dose\n"
    "along the drawn path (--measure rows: the least sum at the rows' points), and\n"
    "--max-turn makes it the least radioactive route that never turns sharper than\n"
    "the limit.\n"
    "Prints one JSON object per command and line:\n"
    "  {\"command\", \"route\", \"radiation\", \"total\", \"cosines\", \"smoothness\",\n"
    "   \"method\", \"sharpest_turn_deg\", \"path_dose\", \"length\"}\n"
    "(total sums the radiation at the rows' points, path_dose integrates it along the\n"
    "drawn path, length is the path's; smoothness is null for inverse; an optimal\n"
    "smooth route adds \"proven_optimal\", a least route under a turn limit adds\n"
    "\"max_turn_deg\", \"lower_bound\", \"gap\" (by the path measure the bound and gap\n"
    "come without a limit too), an optimal least or inverse route through\n"
    "rows where the corridor closes to one point lists them in \"pinch_rows\"; one by\n"
    "--measure path says \"measure\": \"path\", one by --measure rows says in\n"
    "\"path_dose_far_above_total\" whether path_dose is more than twice total). tradeoff\n"
    "prints one line per limit, ascending, with the smallest limit a route is known to\n"
    "keep added:\n"
    "  {\"command\", \"max_turn_deg\", \"total\", \"sharpest_turn_deg\", \"route\",\n"
    "   \"path_dose\", \"length\", \"smallest_feasible_deg\", \"lower_bound\", \"gap\"}\n"
    "(all but the limits and the bound are null where no route keeps the limit; no route\n"
    "keeping the limit has a dose below lower_bound: the total (sum of |Rad|), or by the\n"
    "path measure the path dose, where one bound, which ignores the turns, holds for every\n"
    "limit; gap is (dose - bound) / dose).\n"
    "Every number reads back as the same double; a number that is not finite is\n"
    "written as the string \"inf\", \"-inf\" or \"nan\".\n"
    "Ctrl+C stops the work at once: the lines printed so far stay, no further file is\n"
    "written, and no file is left half written.\n"
    "\n"
    "Exit codes: 0 done; 1 a report, the PNG, the CSV or the saved scene could not be\n"
    "written, or was read-only and kept (the routes were printed), or the memory ran\n"
    "out; 2 bad usage, a bad scene file, a command the scene does not allow, or no\n"
    "route strictly inside the corridor for an optimal search, a row too narrow for\n"
    "--clearance, or no route found that keeps --max-turn, or a route whose numbers\n"
    "are too large for doubles; 130 stopped by Ctrl+C.";

// The commands by name, in the order the help lists them.
std::vector<std::string> commandNames()
{
    // The same list feeds the help and the membership check on COMMAND, so a new entry in
    // kRouteCommands is accepted and listed without further work here. The trade-off has its own
    // constant and is appended last.
    std::vector<std::string> names;
    for (const RouteCommandInfo& info : kRouteCommands)
        names.emplace_back(info.name);
    names.emplace_back(kTradeoffCommand);
    return names;
}

// A turn limit: a decimal number of degrees, more than 0 and at most 180.
std::optional<double> parseLimit(const std::string& text)
{
    // from_chars ignores the locale, so the decimal sign is a point everywhere. It takes no
    // leading space or plus sign.
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The ptr test refuses trailing text: "12abc" parses as 12 but stops before the end, so it is
    // no limit. The range is left to isTurnLimit.
    if (ec != std::errc() || ptr != end || !isTurnLimit(v))
        return std::nullopt;
    return v;
}

// A number as the options take it, the whole text read.
std::optional<double> parseNumber(const std::string& text)
{
    // Reads by the same strict rules as parseLimit but applies no range, and from_chars also
    // accepts "inf" and "nan", so the caller has to judge the value.
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

// --seed and --method: where the random numbers start and how the commands search.
void addSearchOptions(CLI::App& app, Options& o)
{
    // The app keeps a reference to o.seed, as it does to the other bound fields, so o has to stay
    // alive and in place until parsing is over.
    app.add_option("--seed", o.seed,
                   "seed of the random generator, 0 … 4294967295 (default: the current time in seconds)");
    // The map is built from the shared name list, so option and list cannot drift apart. The
    // dereference relies on methodFromName knowing every name in kSearchMethodNames.
    std::map<std::string, SearchMethod> methods;
    for (const std::string_view name : kSearchMethodNames)
        methods.emplace(std::string(name), *methodFromName(name));
    // The transformer swaps the typed name for the enum's value before conversion and refuses
    // names outside the map. Case does not matter: "Optimal" works like "optimal".
    app.add_option("--method", o.search.method,
                   "how smooth, least and inverse search: evolution (the default; reproducible from the seed) or "
                   "optimal (exact and provably good methods, no random draws)")
        ->transform(CLI::CheckedTransformer(methods, CLI::ignore_case));
}

// "XMIN,XMAX,ROWMIN,ROWMAX" as the chart range it names; nothing unless four finite
// numbers with XMIN < XMAX and ROWMIN < ROWMAX.
std::optional<AxisRange> parseViewRegion(const std::string& text)
{
    // For "0,10,5,20" the loop fills v with 0, 10, 5 and 20, the x range first and then the rows.
    double v[4];
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        // The fourth part runs to the end of the text instead of to a comma. A fifth number
        // therefore ends up inside it, as in "20,7", and is refused because parsing stops at the
        // comma. Too few commas end the search with npos.
        const std::size_t end = k < 3 ? text.find(',', at) : text.size();
        if (end == std::string::npos)
            return std::nullopt;
        const std::string part = text.substr(at, end - at);
        const char* first = part.data();
        const char* last = part.data() + part.size();
        // from_chars takes neither leading spaces nor a plus sign, so both are skipped by hand,
        // which allows "0, 10, +5, 20". Spaces after a number are still refused.
        while (first < last && *first == ' ')
            ++first;
        if (first < last && *first == '+')
            ++first;
        const auto [ptr, ec] = std::from_chars(first, last, v[k]);
        // from_chars reads "inf" and "nan" as numbers, so finiteness needs its own test.
        if (ec != std::errc() || ptr != last || !std::isfinite(v[k]))
            return std::nullopt;
        at = end + 1;
    }
    // Equal ends are refused as well, since a region of no width or height cannot be scaled to a
    // picture.
    if (!(v[0] < v[1]) || !(v[2] < v[3]))
        return std::nullopt;
    return rowRegion(v[0], v[1], v[2], v[3]);
}

// What the route commands leave behind: the reports, the chart as PNG, the scene, the
// last route as CSV.
void addOutputOptions(CLI::App& app, Options& o)
{
    // The folder must already exist when the arguments are parsed; a wrong path is then a usage
    // error before any search has run.
    app.add_option("--reports", o.reportsDir,
                   "write the route reports into this folder, as the window does: \"Случайный маршрут.txt\" on "
                   "every random route, \"Плавный маршрут.txt\" on the first smooth route only")
        ->check(CLI::ExistingDirectory);
    app.add_option("--png", o.pngFile,
                   "paint the chart after the last command (or the scene alone) into this PNG file");
    app.add_flag("--png-axes", o.pngAxes,
                 "give the PNG the window's axes (x, and rows from 0 at the top) and its colour scale");
    app.add_option("--svg", o.svgFile,
                   "paint the chart after the last command (or the scene alone) into this SVG file, as vector "
                   "elements, with axes and colour scale");
    // The text is parsed twice: the check supplies the error message, and the callback, which runs
    // only after the check has passed, stores the region. An accepted --view therefore leaves a
    // value in o.view.
    app.add_option_function<std::string>(
           "--view", [&o](const std::string& text) { o.view = parseViewRegion(text); },
           "draw only this region in --png and --svg: x from XMIN to XMAX, rows from ROWMIN at the top to ROWMAX, "
           "the heat map sampled for it at the picture's resolution (default: the whole view)")
        ->check([](const std::string& text) -> std::string {
            return parseViewRegion(text) ? std::string()
                                         : "a region is XMIN,XMAX,ROWMIN,ROWMAX, four numbers with XMIN < XMAX "
                                           "and ROWMIN < ROWMAX, not " +
                                               text;
        })
        ->type_name("XMIN,XMAX,ROWMIN,ROWMAX");
    const std::map<std::string, ColourMap> colourMaps{{"green", ColourMap::Green}, {"viridis", ColourMap::Viridis}};
    app.add_option("--colour-map", o.colours,
                   "the heat map's colours in the PNG: green (the default; full green is the field's maximum) or "
                   "viridis (perceptually even, from yellow at 0 to dark violet at the maximum)")
        ->transform(CLI::CheckedTransformer(colourMaps, CLI::ignore_case));
    app.add_option("--save-scene", o.saveScene,
                   "write the scene as loaded into this file, every number in a form that reads back the same");
    app.add_option("--csv", o.csvFile,
                   "write the last command's route into this CSV file: row, x, radiation, measured value (with "
                   "measurements), cosine, and the dose along the path and its length from row 0");
}

// The turn limit of least, the limits of the trade-off curve and the curve's files.
// limitsText holds the text of --turn-limits while the arguments are parsed.
void addTurnLimitOptions(CLI::App& app, Options& o, std::string& limitsText)
{
    // A CLI11 check returns an empty string to accept and an error message to refuse. The second
    // argument is the range shown in the help.
    const auto limitRange = CLI::Validator(
        [](const std::string& text) -> std::string {
            return parseLimit(text) ? std::string()
                                    : "a turn limit is a number of degrees more than 0 and at most 180, not " + text;
        },
        "DEG in (0, 180]");
    // A callback is used instead of a plain binding so that measureGiven can record that the
    // option was typed. Without it, refuseUnreadOptions could not tell a typed path from the
    // default one and would have to refuse or pass both.
    app.add_option_function<std::string>(
           "--measure",
           [&o](const std::string& text) {
               // Only "path" is compared, because the check below has already limited the text to
               // the two names.
               o.search.measure = text == "path" ? DoseMeasure::Path : DoseMeasure::Rows;
               o.measureGiven = true;
           },
           "what least (--method optimal) and tradeoff minimise: path, the dose along the drawn path (the "
           "default), or rows, the sum of the radiation at the rows' points (what the evolutionary search sums)")
        ->check([](const std::string& text) -> std::string {
            return text == "rows" || text == "path" ? std::string() : "a measure is rows or path, not " + text;
        })
        ->type_name("rows|path");
    // The check reads the text with parseNumber and leaves the range to isClearance; CLI11 then
    // converts the accepted text into the field itself.
    app.add_option("--clearance", o.search.clearance,
                   "with --method optimal, smooth, least and tradeoff keep more than C from both walls on every "
                   "row (default 0: strictly inside); a row too narrow for it is refused")
        ->check([](const std::string& text) -> std::string {
            const auto v = parseNumber(text);
            return v && isClearance(*v) ? std::string() : "a clearance is a number 0 or more, not " + text;
        });
    app.add_option("--effort", o.search.effort,
                   "with --method optimal, --max-turn or tradeoff: a slower, more careful search with K "
                   "times the cells in its heading programmes, its polish and its lower bound (1 … 16, default 1)")
        ->check(CLI::Range(1, kMostSearchEffort));
    // Uses the same check as the items of --turn-limits, parseLimit, so a single limit and a list
    // follow one rule.
    app.add_option("--max-turn", o.search.maxTurnDeg,
                   "least keeps every turn within this many degrees (more than 0, at most 180; needs --method "
                   "optimal); the tradeoff picture marks it")
        ->check(limitRange);
    // One argument, split here: a list option would take the scene and the commands too.
    app.add_option("--turn-limits", limitsText,
                   "the limits tradeoff takes, in degrees, separated by commas (default: "
                   "1,2,5,10,15,20,30,45,60,90,180)")
        ->check([&o](const std::string& text) -> std::string {
            // This check also does the storing: it fills o.turnLimits, while limitsText only gives
            // the option something to bind to. The limits are gathered in a local list first, so a
            // refused text leaves o.turnLimits as it was.
            std::vector<double> limits;
            std::stringstream list(text);
            for (std::string item; std::getline(list, item, ',');) {
                const auto v = parseLimit(item);
                // An empty item fails here too, so "1,,5" is refused with an empty item in the
                // message.
                if (!v)
                    return "a turn limit is a number of degrees more than 0 and at most 180, not «" + item + "»";
                limits.push_back(*v);
            }
            // getline yields no last empty item for "1,5,", so the trailing comma needs its own
            // test. For an empty text the list is empty, and the short circuit keeps back() from
            // being called on an empty string.
            if (limits.empty() || text.back() == ',')
                return "a list of turn limits, such as 1,5,20";
            // The exception is built only for its wording and is not thrown; its message becomes
            // the parse error.
            if (limits.size() > kMostTurnLimits)
                return TooManyTurnLimits(limits.size(), kMostTurnLimits).what();
            // The limits are passed on in the order typed, duplicates included; nothing here sorts
            // them.
            o.turnLimits = std::move(limits);
            return {};
        });
    app.add_option(
        "--tradeoff-csv", o.tradeoffCsv,
        "write the last tradeoff's curve into this CSV file: max_turn_deg, total, sharpest_turn_deg, lower_bound, gap");
    app.add_option("--tradeoff-png", o.tradeoffPng,
                   "paint the last tradeoff's curve, dose against turn limit, into this PNG file");
}

// An option given to a command that reads it only under the optimal method, when the
// method is another: an exit code, said on err, rather than an option left unread.
// The search effort only tunes the search and is never refused.
std::optional<int> refuseUnreadOptions(const Options& o, std::ostream& err)
{
    // Each row pairs a condition with a pointer to the OptionUse member that tells whether a
    // command reads that option, so one loop serves all of them. A further method-bound option
    // needs just a new row.
    struct Unread {
        bool given;
        bool OptionUse::*use;
        const char* why;
    };
    // Only a typed "path" counts for the measure. A typed "rows" passes under either method, since
    // it names what the evolutionary search sums anyway.
    const Unread options[] = {
        {o.search.maxTurnDeg.has_value(), &OptionUse::maxTurn,
         "--max-turn needs --method optimal: the evolutionary search takes no turn limit"},
        {o.measureGiven && o.search.measure == DoseMeasure::Path, &OptionUse::measure,
         "--measure path needs --method optimal: the evolutionary search sums the rows"},
        {o.search.clearance > 0, &OptionUse::clearance,
         "--clearance needs --method optimal: the evolutionary searches keep no clearance"},
    };
    for (const Unread& option : options) {
        if (!option.given)
            continue;
        // The first conflict found ends the check, so one message is printed even if several
        // options clash. Rows are tried in table order, and for each the commands in the order
        // given.
        for (const std::string& name : o.commands) {
            const auto command = commandFromName(name);
            // Refused only when the command would read the option under the optimal method but
            // does not under the chosen one. With --method optimal the two lookups are the same,
            // so nothing is refused. A command that reads the option under neither method raises
            // no objection, and a name commandFromName does not know is passed over.
            if (command && optionUse(*command, SearchMethod::Optimal).*option.use &&
                !(optionUse(*command, o.search.method).*option.use)) {
                err << "trassomer-cli: " << option.why << '\n';
                return kExitError;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// Returns nothing when the program should go on, 0 after printing the help to out, and kExitError
// after a message on err. After an error o may be partly filled, so it is of use only when the
// result is empty.
std::optional<int> parseCliOptions(int argc, const char* const* argv, Options& o, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string> names = commandNames();
    // Joins the names as "a | b | c" to serve as the description of COMMAND in the help.
    std::string namesList;
    for (const std::string& n : names)
        namesList += (namesList.empty() ? "" : " | ") + n;

    CLI::App app(kDescription, "trassomer-cli");
    addSearchOptions(app, o);
    addOutputOptions(app, o);
    // Declared here and not inside addTurnLimitOptions because the app holds a reference to it,
    // which must still be valid when parse runs.
    std::string limitsText;
    addTurnLimitOptions(app, o, limitsText);
    app.add_flag("--progress", o.progress,
                 "show how far the load and each search are on stderr (the default when stderr is a terminal)");
    app.add_option("SCENE", o.scenePath, "the scene file")->required();
    // COMMAND takes several values, and the membership check applies to each one. A misspelt name
    // thus stops the program before the first command has run.
    app.add_option("COMMAND", o.commands, namesList)->check(CLI::IsMember(names));
    // CallForHelp derives from ParseError, so it has to be caught first; in the other order,
    // asking for help would be reported as an error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "trassomer-cli: " << e.what() << "\n\n" << app.help();
        return kExitError;
    }
    // This waits until parsing is done because options may come in any order: --max-turn can stand
    // before the --method that permits it.
    return refuseUnreadOptions(o, err);
}
