#pragma once

#include "common/progress.h"
#include "scene/scene.h"
#include "scene/scene_fault.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// A scene file that cannot be used, and why. line and column are 1-based and 0 when
// the problem has no position (the file could not be opened).
class SceneFileError : public std::runtime_error {
public:
    SceneFileError(std::string file, int line, int column, SceneFault fault);

    const std::string& file() const { return m_file; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    const SceneFault& fault() const { return m_fault; }

private:
    std::string m_file;
    int m_line;
    int m_column;
    SceneFault m_fault;
};

// Parses a whole scene file. Either a complete Scene comes back (its per-row arrays
// sized to N + 1, GL/GR not yet filled) or SceneFileError is thrown. A leading UTF-8
// byte-order mark is skipped. Counts beyond kMaxRowIndex, kMaxBoundaryPoints and
// kMaxSources are refused before their values are read. progress, if given, hears
// now and then how far the text is read; it may throw (Cancelled) to stop.
Scene parseScene(std::string_view text, const std::string& fileName, const Progress& progress = {});

// The largest scene file read: far beyond any scene within the count limits.
inline constexpr std::size_t kMaxSceneFileBytes = 256u * 1024 * 1024;

// The bytes of the scene file at path, if it is an ordinary file of at most limit
// bytes; otherwise SceneFileError. The file is checked as opened, and read to its
// end but never past the limit, whatever size it claimed.
std::string readSceneText(const std::filesystem::path& path, const std::string& fileName,
                          std::size_t limit = kMaxSceneFileBytes);

// Reads and parses the file at path; fileName is the name used in messages. Only an
// ordinary file is read, and never more than kMaxSceneFileBytes of it.
Scene readSceneFile(const std::filesystem::path& path, const std::string& fileName, const Progress& progress = {});
