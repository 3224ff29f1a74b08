#pragma once

#include "common/file_write.h"
#include "common/progress.h"

#include <QImage>

#include <filesystem>

// Encodes the image as PNG and writes it whole or not at all (writeFileReplacing).
// progress hears once the image is encoded, before anything is written, and may throw
// Cancelled to stop there. Returns no fault when written, otherwise why not
// (WriteFault::Code::NotEncoded for an image that could not be encoded).
WriteFault writePng(const QImage& image, const std::filesystem::path& file, const Progress& progress = {});
