#include "fileops/fileops_rules.h"

#include <cstring>
#include <initializer_list>

#include "core/text.h"
#include "exhibit/opening_text.h"

namespace {

// The position of the last backslash, or null.
const char* lastBackslash(const char* path) { return std::strrchr(path, '\\'); }

// Builds `out` from pieces; empty and false when the whole does not fit.
bool joinPieces(char* out, std::size_t capacity, std::initializer_list<const char*> pieces) {
    // With no capacity there is no room even for a terminator, so `out` is left untouched.
    if (capacity == 0) return false;
    // Clearing `out` first means no piece may point into it.
    out[0] = '\0';
    for (const char* piece : pieces) {
        if (!appendText(out, capacity, piece)) {
            out[0] = '\0';
            return false;
        }
    }
    return true;
}

}  // namespace

bool extensionOfPath(char (&out)[kExtensionSize], const char* path) {
    out[0] = '\0';
    if (!path) return true;
    const char* slash = lastBackslash(path);
    // Searching only after the last backslash keeps a dot in a folder name out: "C:\a.b\file"
    // gives "" and true.
    const char* name = slash ? slash + 1 : path;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return true;
    if (copyText(out, dot + 1)) return true;
    out[0] = '\0';
    return false;
}

std::size_t buildSourceFormatFilter(char* out, std::size_t capacity, const char* extension) {
    static const char kName[] = "Source image format";
    const char* ext = extension ? extension : "";
    const std::size_t nameLength = sizeof kName;  // with its terminator
    // For "jpg" this is 2 + 3 + 1 = 6, so the total is 20 + 6 + 1 = 27 bytes.
    const std::size_t patternLength = 2 + std::strlen(ext) + 1;
    const std::size_t total = nameLength + patternLength + 1;
    if (capacity < total) {
        if (capacity) out[0] = '\0';
        return 0;
    }
    std::memcpy(out, kName, nameLength);
    char* pattern = out + nameLength;
    pattern[0] = '*';
    pattern[1] = '.';
    // The count includes the extension's own terminator, which ends the pattern; the byte written
    // next ends the list.
    std::memcpy(pattern + 2, ext, patternLength - 2);
    out[total - 1] = '\0';
    return total;
}

bool exploreParameter(char* out, std::size_t capacity, bool exhibitEmpty, const char* currentPath,
                      const char* rootFolder) {
    if (exhibitEmpty) return joinPieces(out, capacity, {rootFolder ? rootFolder : ""});
    char folder[kPathSize];
    if (!folderOfPath(folder, currentPath)) {
        if (capacity) out[0] = '\0';
        return false;
    }
    return joinPieces(out, capacity, {"\"", folder, "\""});
}

bool openWithParameters(char* out, std::size_t capacity, const char* path) {
    return joinPieces(out, capacity, {"shell32.dll,OpenAs_RunDLL ", path ? path : ""});
}

bool deleteQuestion(char* out, std::size_t capacity, const char* lead, const char* path) {
    return joinPieces(out, capacity, {lead ? lead : "", path ? path : "", " ?"});
}

bool readOnlyQuestion(char* out, std::size_t capacity, const char* path, const char* refusal, const char* question) {
    if (!path || !*path) {
        if (out && capacity) out[0] = '\0';
        return false;
    }
    return joinPieces(out, capacity, {path, "\n\n", refusal ? refusal : "", "\n\n", question ? question : ""});
}

bool archiveDestination(char (&out)[kPathSize], const char* archiveFolder, const char* path) {
    out[0] = '\0';
    if (!archiveFolder || !*archiveFolder || !path) return false;
    const char* slash = lastBackslash(path);
    const char* name = slash ? slash + 1 : path;
    if (!*name) return false;
    const std::size_t folderLength = std::strlen(archiveFolder);
    // The index can't underflow, since an empty folder was refused above. "D:\" and "a.jpg" join
    // as "D:\a.jpg".
    const bool endsWithSlash = archiveFolder[folderLength - 1] == '\\';
    // The platform's path limit, not the buffer, decides: a longer destination is another file.
    if (!joinPieces(out, sizeof out, {archiveFolder, endsWithSlash ? "" : "\\", name})) return false;
    if (isPathInLimit(out)) return true;
    // The join succeeded, so the overlong path must be cleared here.
    out[0] = '\0';
    return false;
}

bool archiveLogLine(char* out, std::size_t capacity, const char* source, const char* archiveFolder) {
    return joinPieces(out, capacity, {source ? source : "", " -> ", archiveFolder ? archiveFolder : ""});
}
