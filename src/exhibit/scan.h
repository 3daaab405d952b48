// The folder scan that builds the exhibit, and its peek worker.
// Window-free header: the Win32 side lives in scan.cpp.
#pragma once
#include <cstdint>

#include "core/setting_list.h"
#include "exhibit/entry.h"

struct Viewer;

// A name qualifies when its extension (from the last dot, dot included) matches a format whose
// flag (jpg, gif, bmp, png, tif, emf, ico, webp, avif, heic, jxl) is on, ignoring ASCII case. A
// name without a dot never qualifies. The Viewer passes itself.
bool isExhibitFormat(const SettingFields& formats, const char* fileName);

// An entry for one named file with its three times; zero times when it cannot be opened.
// A path beyond 259 UTF-16 units gives an entry with an empty path (never a cut one).
ExhibitEntry makeEntryFromFile(const char* path);

// Rebuilds the exhibit from rootPath (or adds to it when append) and tells whether it is not
// empty once the caller may continue. There is one scan job at a time: a worker still running
// is stopped and joined first. With peek and subfolders on the tree is read by a worker and this
// returns after the first folder that changed the count; the window keeps answering sent
// messages and repainting meanwhile. An empty result shows "No .jpg files in " + rootPath.
// Never changes `folder`. After shut-down has begun it starts nothing and returns false.
bool scanExhibit(Viewer& viewer, const char* rootPath, bool append);
// The breadth-first traversal on the calling thread, with the settings in force, adding to the
// exhibit in the order found (no sort, no message): scanExhibit's part when no worker reads the
// tree. Posts First or Current at the end.
void readFolderTree(Viewer& viewer, const char* rootPath);
// Asks a running worker to stop (it looks for every file, so even a huge folder does not hold it
// up; the folder in progress is dropped whole) and joins it, answering sent messages meanwhile.
void stopScan(Viewer& viewer);
// Shut-down: no scan starts any more, and the worker is stopped and joined within a few seconds.
// False when it did not end in time: it may still read the Viewer, which must then be kept.
bool closeScan(Viewer& viewer);
bool scanClosed(const Viewer& viewer);
// True while the window thread waits for the scan job (for its first folder or its end): a
// command, close or hand-off sent meanwhile by another thread is left for afterwards.
bool scanWaiting(const Viewer& viewer);
// Scan workers of the process that have not ended yet, over every Viewer.
int liveScanWorkers();


// Writes the running count as "\t%d" into the index part of the status bar when the bar exists.
void onScanCount(Viewer& viewer, int count);
// The window thread's handlers of the worker's messages (lParam = the job's tag; a message of a
// job replaced since is dropped). WM_VIMORA_SCANCOUNT: wParam = running count (tag 0: shown as
// it is). WM_VIMORA_SCANDONE: wParam = First or Current; returns the command to run now, or 0
// (Current only when the status bar exists).
void onScanCountMessage(Viewer& viewer, uintptr_t count, intptr_t tag);
int onScanDone(Viewer& viewer, uintptr_t command, intptr_t tag);
