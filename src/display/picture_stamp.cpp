/*
 * Records a file's size and last write time beside the picture decoded from it; a later check
 * reads both again and compares them, so unchanged files need no second decode.
 */
#include "display/picture_stamp.h"

#include <windows.h>

#include <cstring>

#include "display/picture.h"

bool sameFileStamp(const FileStamp& a, const FileStamp& b) {
    // Two failed reads have equal fields too, so without the `known` tests they would pass as a
    // match.
    return a.known && b.known && a.size == b.size && a.written.value() == b.written.value();
}

FileStamp readFileStamp(const char* path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !*path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return stamp;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return stamp;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5
    // give 4294967301.
    stamp.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.written = FileTime{data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime};
    stamp.known = true;
    return stamp;
}

void loadPictureNoted(Picture& picture, const char* path, bool autorotate) {
    // Taken before the decode: a file changed while it is read then no longer matches. The load
    // lets the old image go, and its note with it.
    const FileStamp before = readFileStamp(path);
    loadPicture(picture, path, autorotate);
    // Returning here leaves the stamp unknown, so pictureStillOf answers false.
    if (pictureEmpty(picture) || !before.known || !copyText(picture.decodedPath, path)) return;
    picture.decodedStamp = before;
}

bool pictureStillOf(const Picture& picture, const char* path, int32_t rotationNow) {
    // 720 or -360 passes, 450 leaves 90 and fails.
    if (pictureEmpty(picture) || rotationNow % 360 != 0 || !path || !*path) return false;
    // Compared byte for byte: the same file spelled in another letter case does not match.
    if (!picture.decodedStamp.known || std::strcmp(picture.decodedPath, path) != 0) return false;
    return sameFileStamp(picture.decodedStamp, readFileStamp(path));
}
