#include "common/file_write.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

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
