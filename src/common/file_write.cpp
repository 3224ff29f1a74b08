#include "common/file_write.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A file the user made read-only: no write permission for anyone, or none for us.
// Root may write anything, so the permission bits decide for root too.
bool readOnly(const fs::path& file, const fs::file_status& status)
{
    using fs::perms;
    if ((status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
        return true;
#ifndef _WIN32
    if (::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return true;
#endif
    return false;
}

// What is to be replaced: the file a name stands for (through any symbolic links, so
// that a link stays a link), or why nothing may be.
struct Target {
    fs::path file;
    bool exists = false;
    WriteFault refusal;
};

Target targetOf(const fs::path& name)
{
    Target t;
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(name, ec);
    if (ec || !fs::exists(link))
        return {name, false, {}};
    t.file = name;
    if (fs::is_symlink(link)) {
        t.file = fs::canonical(name, ec);
        if (ec)
            return {name, false, {WriteFault::Code::LinkToNothing}};
    }
    const fs::file_status status = fs::status(t.file, ec);
    if (ec)
        return {name, false, {WriteFault::Code::CannotInspect, ec.value()}};
    // A folder, a device, a pipe or a socket would be replaced by a plain file: a
    // write to /dev/null must not remove the device.
    if (!fs::is_regular_file(status))
        return {name, true, {WriteFault::Code::NotRegularFile}};
    // Renaming over a read-only file would quietly replace it; the user meant it kept.
    if (readOnly(t.file, status))
        return {name, true, {WriteFault::Code::ReadOnly}};
    // A new file in its place would leave its other names with the old bytes.
    if (fs::hard_link_count(t.file, ec) > 1 && !ec)
        return {name, true, {WriteFault::Code::OtherHardLinks}};
    t.exists = true;
    return t;
}

// A new file beside the target whose name is short whatever the target's: a legal
// name plus a suffix could pass the file system's limit.
std::FILE* createTemporary(const fs::path& folder, fs::path& temp)
{
    static std::atomic<unsigned> serial{0};
#ifdef _WIN32
    const long process = _getpid();
#else
    const long process = ::getpid();
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder / (".trassomer-" + std::to_string(process) + "-" + std::to_string(serial++) + ".tmp");
        errno = 0;
        // "x": never opens a file that is already there.
#ifdef _WIN32
        std::FILE* f = ::_wfopen(temp.c_str(), L"wbx");
#else
        std::FILE* f = std::fopen(temp.c_str(), "wbx");
#endif
        if (f || errno != EEXIST)
            return f;
    }
    return nullptr;
}

// The temporary file takes the old file's permissions, and its owner where we may set
// it, so that replacing a file keeps who may read it.
void keepAccess(const fs::path& from, const fs::path& temp)
{
    std::error_code ignored;
    fs::permissions(temp, fs::status(from, ignored).permissions(), fs::perm_options::replace, ignored);
#ifndef _WIN32
    struct stat old {};
    if (::stat(from.c_str(), &old) == 0 && ::chown(temp.c_str(), old.st_uid, old.st_gid) != 0) {
        // Not ours to give away: the file keeps its owner's permissions, with us as owner.
    }
#endif
}

#ifndef _WIN32
// The temporary files of this program's writes that a process killed mid-write left
// in folder (".trassomer-PID-N.tmp" of a PID that no longer runs) are removed: nothing
// else ever finishes them. A live process's file, ours included, and every other
// name are left alone; a folder that cannot be read is left as it is.
void removeStaleTemporaries(const fs::path& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view kPrefix = ".trassomer-", kSuffix = ".tmp";
        if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const std::string middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
        const std::size_t dash = middle.find('-');
        if (dash == std::string::npos || dash == 0 || dash + 1 == middle.size() ||
            middle.find_first_not_of("0123456789-") != std::string::npos ||
            middle.find('-', dash + 1) != std::string::npos)
            continue;
        long pid = 0;
        try {
            pid = std::stol(middle.substr(0, dash));
        } catch (const std::exception&) {
            continue;
        }
        if (pid <= 0 || pid == ::getpid())
            continue;
        std::error_code kind;
        if (!fs::is_regular_file(it->symlink_status(kind)) || kind)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}
#endif

}  // namespace

WriteFault writeFileReplacing(const fs::path& file, std::string_view bytes)
{
    const Target target = targetOf(file);
    if (target.refusal)
        return target.refusal;
    fs::path folder = target.file.parent_path();
    if (folder.empty())
        folder = ".";
#ifndef _WIN32
    removeStaleTemporaries(folder);
#endif
    fs::path temp;
    std::FILE* f = createTemporary(folder, temp);
    if (!f)
        return {WriteFault::Code::CannotCreate, errno};

    auto failure = [&](WriteFault::Code code, int err) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return WriteFault{code, err};
    };
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int writeErr = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        return failure(WriteFault::Code::CannotWrite, writeErr ? writeErr : errno);
    if (target.exists)
        keepAccess(target.file, temp);

    std::error_code ec;
    fs::rename(temp, target.file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return {WriteFault::Code::CannotReplace, ec.value()};
    }
    return {};
}
