// Every way of opening images: a path, the dialogs, dropped files, a second start's hand-off.
#pragma once
#include <windows.h>
#include <shellapi.h>

struct Viewer;

void dropFiles(Viewer& viewer, HDROP drop);
// The command line of a later start; false refuses it.
bool receiveHandOff(Viewer& viewer, const char* text);
