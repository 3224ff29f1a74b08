#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes bytes to file through a temporary file beside it that is renamed over the
// old one, so a failed write never leaves a shortened or lost file. The new file
// keeps the old one's permissions (and owner, where we may set it); a symbolic link
// stays a link and the file it names is replaced. Left as they are, with the reason
// returned: a file the user made read-only, anything that is not a plain file or a
// link to one (a folder, a device, a pipe, a link to nothing), and a file with other
// hard links (they would keep the old bytes).
// Returns an empty string on success, otherwise why it failed.
std::string writeFileReplacing(const std::filesystem::path& file, std::string_view bytes);
