// Marks along the start-up, for profiling the way from process start to the first picture. Off
// unless the environment variable VIMORA_STARTUP_LOG names a file: then each mark's first
// passage is timed with the performance counter and the list is written to that file at exit,
// one "<name> <ticks> <ticks per second>" line per mark. Off, a mark costs one test of a flag.
#pragma once

// Times the first passage of `name` (later passages are ignored).
void startupMark(const char* name);
// Writes the marks taken so far, when enabled.
void writeStartupMarks();
