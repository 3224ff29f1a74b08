#pragma once

// Where the window remembers its choices between runs (QSettings).
inline constexpr const char* kSettingsOrganization = "Trassomer";
inline constexpr const char* kSettingsApplication = "trassomer";
inline constexpr const char* kSettingsMethodKey = "search/method";
inline constexpr const char* kSettingsEqualScalesKey = "view/equalScales";
inline constexpr const char* kSettingsMaxTurnKey = "search/maxTurnDeg";
inline constexpr const char* kSettingsColourMapKey = "view/colourMap";  // "green" or "viridis"
inline constexpr const char* kSettingsClearanceKey = "search/clearance";
inline constexpr const char* kSettingsMeasureKey = "search/measure";  // 0 by the rows, 1 along the path
inline constexpr const char* kSettingsGeometryKey = "window/geometry";
inline constexpr const char* kSettingsOpenFolderKey = "files/openFolder";  // the folder of the last scene opened
