// The folder scan that builds the exhibit, and its peek worker.
// Window-free header: the Win32 side lives in scan.cpp.
#pragma once
#include <cstdint>

#include "core/setting_list.h"
#include "exhibit/entry.h"

struct Viewer;

// A name qualifies when its extension (from the last dot, dot included) matches a format whose
// flag (jpg, gif, bmp, png, tif, emf, ico) is on, ignoring ASCII case. A name without a dot
// never qualifies. The Viewer passes itself.
bool isExhibitFormat(const SettingFields& formats, const char* fileName);

// An entry for one named file with its three times; zero times when it cannot be opened.
// A path beyond 259 UTF-16 units gives an entry with an empty path (never a cut one).
ExhibitEntry makeEntryFromFile(const char* path);

// Rebuilds the exhibit from rootPath (or adds to it when append) and tells whether it is not
// empty once the caller may continue. With peek and subfolders on the tree is read by a worker
// and this returns after the first folder that changed the count. An empty result shows
// "No .jpg files in " + rootPath. Never changes `folder`; never call it while scanRunning.
bool scanExhibit(Viewer& viewer, const char* rootPath, bool append);
// The breadth-first traversal itself (worker or calling thread); posts First or Current at the end.
void scanFolderTree(Viewer& viewer, const char* rootPath);
// Asks a running worker to stop after its folder in progress and waits until it has.
void stopScan(Viewer& viewer);

// Commands that do nothing while a scan runs (Browse, Current folder, Refresh, Files,
// Subfolders, Hidden Folders, Peek, Find/Filter, Find Next, Bookmark, Move/Rename, Recycle,
// Delete, Archive). Window-free table; the second asks the viewer whether one runs now.
bool isRefusedWhileScanning(int command);
bool scanRefuses(const Viewer& viewer, int command);

// The window thread's handler of WM_VIMORA_SCANCOUNT (wParam = running count): writes "\t%d"
// into the index part of the status bar when the bar exists.
void onScanCount(Viewer& viewer, int count);
