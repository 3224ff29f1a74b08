#pragma once

#include "common/file_write.h"
#include "routes/route_command.h"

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

// A report to write: its file name and its bytes.
struct Report {
    std::filesystem::path name;
    std::string bytes;
};

// The report a finished command writes, if any: the random route on every run; the
// smooth route only while its report is still due (it is written once in a run).
// Other commands write nothing.
std::optional<Report> commandReport(const RouteResult& result, bool smoothReportDue);

struct ReportWrite {
    std::filesystem::path file;
    WriteFault error;  // none when written
};
