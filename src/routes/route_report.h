#pragma once

#include "routes/route_command.h"
#include "scene/scene.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// How a report writes the row number after the tab: the random route writes it as
// a double (%g), the smooth route as an integer.
enum class RowNumberForm { AsDouble, AsInteger };

// The report's bytes: Windows-1251, CR LF line ends, no line end after the total.
std::string formatRouteReport(std::span<const double> route, double total, RowNumberForm form);

// UTF-8 text (ASCII and Cyrillic) as Windows-1251 bytes; anything else becomes '?'.
std::string toCp1251(std::string_view utf8);

const std::filesystem::path& randomReportName();  // "Случайный маршрут.txt"
const std::filesystem::path& smoothReportName();  // "Плавный маршрут.txt"

// Writes bytes to file through a temporary file beside it that is renamed over the
// old one, so a failed write never leaves a shortened or lost report.
// Returns an empty string on success, otherwise why it failed.
std::string writeFileReplacing(const std::filesystem::path& file, std::string_view bytes);

struct ReportWrite {
    std::filesystem::path file;
    std::string error;  // empty when written
};

// The report a finished command writes into dir, if any: the random route on every
// run; the smooth route while FFF is 1, which becomes 0 only once the report has
// really been written. Other commands write nothing (nullopt).
std::optional<ReportWrite> writeCommandReport(Scene& scene, const RouteResult& result,
                                              const std::filesystem::path& dir);
