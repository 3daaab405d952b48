// The window side of narrow text: what the platform knows of the code page, and the conversions
// that need it. The window-free rules are in core/text.h.
#pragma once
#include <windows.h>

#include "core/text.h"
#include "core/types.h"

// UTF-8 where the manifest's code page is in force (GetACP() is 65001), else the legacy code page.
NarrowEncoding activeNarrowEncoding();

// A wide path (from a wide call such as the shell's) in the program's narrow text, whole: false
// (and `out` empty) when it does not convert whole or is beyond the path limit.
bool narrowPathFromWide(const wchar_t* wide, char (&out)[kPathSize]);
// A file name from a wide search in the program's narrow text, as the narrow calls would give it
// but never cut: false when it does not fit `out`, or, in the UTF-8 code page, holds a broken
// surrogate. (In a legacy code page a character it lacks comes out as the narrow calls give it.)
bool narrowNameFromWide(const wchar_t* wide, char (&out)[kPathSize]);
// A narrow path widened in the active code page; false when it does not convert whole.
bool widePathFromNarrow(const char* path, wchar_t (&out)[kPathSize]);

// The short (8.3) form of an existing path, as the volume gives it; false when it gives none.
bool shortPathOf(const char* path, char (&out)[kPathSize]);
