#pragma once

#include <filesystem>
#include <string_view>

// Writes bytes to file through a temporary file beside it that is renamed over the
// old one, so a failed write never leaves a shortened or lost file. The new file
// keeps the old one's permissions (and owner, where we may set it); a symbolic link
// stays a link and the file it names is replaced. Left as they are, with the reason
// returned: a file the user made read-only, anything that is not a plain file or a
// link to one (a folder, a device, a pipe, a link to nothing), and a file with other
// hard links (they would keep the old bytes). The temporary files that an earlier
// write of this program left in the folder when it was killed (their process no
// longer runs) are removed first.
// Returns no fault (false) on success, otherwise why it failed.
struct WriteFault {
    enum class Code : unsigned char {
        None,
        LinkToNothing,   // a symbolic link whose file is not there
        CannotInspect,   // the file's status could not be read (error)
        NotRegularFile,  // a folder, a device, a pipe or a socket: left as it is
        ReadOnly,        // left as it is
        OtherHardLinks,  // left as it is
        CannotCreate,    // the temporary file beside it (error)
        CannotWrite,     // the temporary file (error); nothing replaced
        CannotReplace,   // renaming over the file (error); nothing replaced
        NotEncoded,      // a picture that could not be encoded; nothing written
    };
    Code code = Code::None;
    int error = 0;  // the system's error number, where it gave one

    explicit operator bool() const { return code != Code::None; }
    bool operator==(const WriteFault&) const = default;
};
WriteFault writeFileReplacing(const std::filesystem::path& file, std::string_view bytes);
