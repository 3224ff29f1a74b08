#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes bytes to file through a temporary file beside it that is renamed over the
// old one, so a failed write never leaves a shortened or lost report. A file the
// user made read-only is left as it is, and that is the reason returned.
// Returns an empty string on success, otherwise why it failed.
std::string writeFileReplacing(const std::filesystem::path& file, std::string_view bytes);
