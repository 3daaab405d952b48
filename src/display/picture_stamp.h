// Which file the decoded picture was read from, and as what: its path, and its size and last write
// time taken just before the decode. A show of the picture already decoded (the Current that follows
// the end of a scan, a repeated show of the same entry) uses it again instead of decoding the file a
// second time, as long as the file is still the same and the picture is still as decoded.
#pragma once
#include <cstdint>

#include "core/types.h"

struct Picture;

// A file's size and last write time; `known` is false when they could not be read.
struct FileStamp {
    uint64_t size = 0;
    FileTime written;
    bool known = false;
};

// Two stamps name the same contents only when both are known and equal.
bool sameFileStamp(const FileStamp& a, const FileStamp& b);
FileStamp readFileStamp(const char* path);

// loadPicture, noting the file it read (nothing noted when the load fails).
void loadPictureNoted(Picture& picture, const char* path, bool autorotate = true);
// True when the picture holds `path` as decoded: not empty, read from exactly that path, the file's
// stamp unchanged since, and no quarter turn applied since the decode (`rotationNow`, in degrees,
// a multiple of 360).
bool pictureStillOf(const Picture& picture, const char* path, int32_t rotationNow);
