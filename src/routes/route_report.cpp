#include "routes/route_report.h"

#include "text/number_text.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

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
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
        out += '?';
    }
    return out;
}

std::string formatRouteReport(std::span<const double> route, double total, RowNumberForm form)
{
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
    static const std::filesystem::path name(u8"Случайный маршрут.txt");
    return name;
}

const std::filesystem::path& smoothReportName()
{
    static const std::filesystem::path name(u8"Плавный маршрут.txt");
    return name;
}

namespace {

// A file the user made read-only: no write permission for anyone, or none for us.
// Root may write anything, so the permission bits decide for root too.
bool readOnly(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return false;
    using std::filesystem::perms;
    if ((status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
        return true;
#ifndef _WIN32
    if (::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return true;
#endif
    return false;
}

}  // namespace

std::string writeFileReplacing(const std::filesystem::path& file, std::string_view bytes)
{
    // Renaming over a read-only file would quietly replace it; the user meant it kept.
    if (readOnly(file))
        return "файл только для чтения, он не заменён";
    static std::atomic<unsigned> serial{0};
    std::filesystem::path temp = file;
    temp += ".tmp" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
            std::to_string(serial++);

    auto failure = [&](const char* what, int err) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return std::string(what) + ": " + std::strerror(err);
    };

    errno = 0;
#ifdef _WIN32
    std::FILE* f = ::_wfopen(temp.c_str(), L"wb");
#else
    std::FILE* f = std::fopen(temp.c_str(), "wb");
#endif
    if (!f)
        return failure("не удалось создать файл", errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int writeErr = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        return failure("не удалось записать файл", writeErr ? writeErr : errno);

    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return "не удалось заменить файл: " + ec.message();
    }
    return {};
}

std::optional<Report> commandReport(const RouteResult& result, bool smoothReportDue)
{
    if (result.command == RouteCommand::Random)
        return Report{randomReportName(), formatRouteReport(result.route, result.summary.total, RowNumberForm::AsDouble)};
    if (result.command == RouteCommand::Smooth && smoothReportDue)
        return Report{smoothReportName(), formatRouteReport(result.route, result.summary.total, RowNumberForm::AsInteger)};
    return std::nullopt;
}
