// The viewer's settings: twelve sections bound to the Viewer, read and written whole.
#pragma once
#include "core/types.h"

struct Viewer;

// Reads all twelve sections from settingsPath; a missing file leaves every field as it was.
void loadSettings(Viewer& viewer);
enum class SettingsSaved { Saved, ReadOnly, Failed };
// Writes all twelve sections to settingsPath, replacing the file (or, through a link, the file
// it names). A read-only file is left as it is.
SettingsSaved saveSettings(Viewer& viewer);
// A save that did not happen, said once a run in a box; nothing for one that did.
void reportSettingsSave(Viewer& viewer, SettingsSaved saved);
// Save Now: stamps the program version into `version`, then saves.
void saveSettingsNow(Viewer& viewer);
// The root folder as saved in the settings file ("" when none is saved); the Viewer's own
// `folder` is left as it is.
void readSavedFolder(const Viewer& viewer, char (&folder)[kPathSize]);
