/*
 * Notes in a picture which file it was decoded from, and tells later whether that file is still
 * the same one. loadPictureNoted stores the path and a size-and-time stamp once the decode has
 * succeeded; pictureStillOf compares both with the file on disk. An unknown stamp matches nothing,
 * so doubt reads as changed.
 */
#include "display/picture_source.h"

#include <windows.h>

#include <cstring>

#include "core/viewer.h"
#include "display/picture.h"

bool sameFileStamp(const FileStamp& a, const FileStamp& b) {
    return a.known && b.known && a.size == b.size && a.written.value() == b.written.value();
}

FileStamp readFileStamp(const char* path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !*path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return stamp;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return stamp;
    stamp.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.written = FileTime{data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime};
    stamp.known = true;
    return stamp;
}

void loadPictureNoted(Picture& picture, const char* path) {
    // Cleared before the load, so a failed decode leaves no note of the earlier picture behind.
    picture.sourcePath[0] = '\0';
    picture.sourceStamp = FileStamp{};
    // Taken before the decode: a file changed while it is read then no longer matches.
    const FileStamp before = readFileStamp(path);
    loadPicture(picture, path);
    if (pictureEmpty(picture) || !before.known || !copyText(picture.sourcePath, path)) return;
    picture.sourceStamp = before;
}

bool pictureStillOf(const Picture& picture, const char* path, int32_t rotationNow) {
    if (pictureEmpty(picture) || rotationNow % 360 != 0 || !path || !*path) return false;
    if (!picture.sourceStamp.known || std::strcmp(picture.sourcePath, path) != 0) return false;
    return sameFileStamp(picture.sourceStamp, readFileStamp(path));
}
