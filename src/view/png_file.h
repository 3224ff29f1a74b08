#pragma once

#include "common/progress.h"

#include <QImage>

#include <filesystem>
#include <string>
#include <string_view>

// What writePng returns for an image that could not be encoded; nothing was written.
inline constexpr std::string_view kPngNotEncoded = "the PNG could not be encoded";

// Encodes the image as PNG and writes it whole or not at all (writeFileReplacing).
// progress hears once the image is encoded, before anything is written, and may throw
// Cancelled to stop there. Returns an empty string when written, otherwise why not.
std::string writePng(const QImage& image, const std::filesystem::path& file, const Progress& progress = {});
