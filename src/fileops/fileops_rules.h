// The window-free text rules of the file operations: folders, extensions, the save dialog's
// filter, the Explore and Open With parameters, the delete question, the archive destination
// and its log line. Nothing here includes <windows.h>.
// Every builder returns false (and leaves `out` empty) when the result would not fit: a path
// built from a file name or a folder is never cut into another path.
#pragma once
#include <cstddef>

#include "core/types.h"

// The extension of the path's file name, without the dot ("" when the name has none). At most
// 19 characters; a longer one gives "" and false.
constexpr std::size_t kExtensionSize = 20;
bool extensionOfPath(char (&out)[kExtensionSize], const char* path);
// "Source image format" NUL "*.EXT" NUL NUL. Returns the
// bytes used, terminators included; 0 (and `out` empty) when it does not fit.
std::size_t buildSourceFormatFilter(char* out, std::size_t capacity, const char* extension);
// The Explore parameter: the quoted folder of currentPath (folderOfPath), or `rootFolder`
// unquoted for an empty exhibit.
bool exploreParameter(char* out, std::size_t capacity, bool exhibitEmpty, const char* currentPath,
                      const char* rootFolder);
// "shell32.dll,OpenAs_RunDLL " followed by the path, unquoted.
bool openWithParameters(char* out, std::size_t capacity, const char* path);
// The confirmation question: `lead` ("Recycle " or "Delete (No Recycle) "), the path, " ?".
bool deleteQuestion(char* out, std::size_t capacity, const char* lead, const char* path);
// The archive destination: the folder followed by the last backslash and file name of `path`
// (one backslash between them even when the folder ends with one, as a drive root does).
// False for an empty folder, a path without a file name or a destination beyond 259 UTF-16 units.
bool archiveDestination(char (&out)[kPathSize], const char* archiveFolder, const char* path);
// One line of "archived.log" without its line end: "SOURCE -> ARCHIVEFOLDER".
bool archiveLogLine(char* out, std::size_t capacity, const char* source, const char* archiveFolder);
// The question before a copy replaces a read-only file: the path, the platform's own words for
// the refusal, and `question`, on lines of their own.
bool readOnlyQuestion(char* out, std::size_t capacity, const char* path, const char* refusal, const char* question);
