/*
 * Builds the text report of a finished random or smooth route. commandReport picks the file name
 * and the row number form, and formatRouteReport puts the text together in UTF-8 and converts it
 * as a whole at the end. The result is only a name and bytes; writing them is left to the caller.
 */
#include "routes/route_report.h"

#include "text/number_text.h"

std::string toCp1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A two-byte sequence carries five bits and then six: "Т" is D0 A2, which gives 0x422 and
        // so the byte 0xC0 + 0x12 = 0xD2. А … я run in the same order in both codes; Ё and ё lie
        // outside that run.
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            i += 2;
            if (cp >= 0x410 && cp <= 0x44F)
                out += static_cast<char>(0xC0 + (cp - 0x410));
            else if (cp == 0x401)
                out += static_cast<char>(0xA8);  // Ё
            else if (cp == 0x451)
                out += static_cast<char>(0xB8);  // ё
            else
                out += '?';
            continue;
        }
        // Other multi-byte sequences have no place in this code page.
        ++i;
        // Skipping the continuation bytes makes one "?" per character, not per byte: the three
        // bytes of "€" give a single one. A two-byte lead at the very end of the text also lands
        // here.
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
        out += '?';
    }
    return out;
}

std::string formatRouteReport(std::span<const double> route, double total, RowNumberForm form)
{
    // toCp1251 decodes these literals as UTF-8, so the compiler must store them that way.
    std::string text = "Точки:\r\n";
    for (std::size_t i = 0; i < route.size(); ++i) {
        text += reportNumber(route[i]);
        text += '\t';
        text += form == RowNumberForm::AsDouble ? reportNumber(static_cast<double>(i)) : std::to_string(i);
        text += "\r\n";
    }
    text += "Суммарная радиация: ";
    text += reportNumber(total);
    return toCp1251(text);
}

const std::filesystem::path& randomReportName()
{
    // The u8 prefix makes path read the name as UTF-8 whatever the system's narrow encoding.
    static const std::filesystem::path name(u8"Случайный маршрут.txt");
    return name;
}

const std::filesystem::path& smoothReportName()
{
    static const std::filesystem::path name(u8"Плавный маршрут.txt");
    return name;
}

std::optional<Report> commandReport(const RouteResult& result, bool smoothReportDue)
{
    if (result.command == RouteCommand::Random)
        return Report{randomReportName(),
                      formatRouteReport(result.route, result.summary.total, RowNumberForm::AsDouble)};
    // Nothing here remembers that the report was given out; the caller must clear smoothReportDue.
    if (result.command == RouteCommand::Smooth && smoothReportDue)
        return Report{smoothReportName(),
                      formatRouteReport(result.route, result.summary.total, RowNumberForm::AsInteger)};
    return std::nullopt;
}
