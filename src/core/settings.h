// The viewer's settings: twelve sections bound to the Viewer, read and written whole.
#pragma once

struct Viewer;

// Reads all twelve sections from settingsPath; a missing file leaves every field as it was.
void loadSettings(Viewer& viewer);
// Writes all twelve sections to settingsPath, replacing the file.
void saveSettings(Viewer& viewer);
// Save Now: stamps the program version into `version`, then saves.
void saveSettingsNow(Viewer& viewer);
