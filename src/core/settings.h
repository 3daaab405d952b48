// The viewer's settings: twelve sections bound to the Viewer, read and written whole.
#pragma once
#include "core/types.h"

struct Viewer;

// Reads all twelve sections from settingsPath; a missing file leaves every field as it was.
void loadSettings(Viewer& viewer);
// Writes all twelve sections to settingsPath, replacing the file.
void saveSettings(Viewer& viewer);
// Save Now: stamps the program version into `version`, then saves.
void saveSettingsNow(Viewer& viewer);
// The root folder as saved in the settings file ("" when none is saved); the Viewer's own
// `folder` is left as it is.
void readSavedFolder(const Viewer& viewer, char (&folder)[kPathSize]);
