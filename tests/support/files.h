// Temp folders and small file helpers for the tests. Paths are Windows paths with backslashes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A fresh, uniquely named folder under %TEMP%, removed with everything in it (hidden and
// read-only files too) when the object goes away.
class TempDir {
public:
    TempDir();
    explicit TempDir(const std::string& hint);  // the hint goes into the folder name
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "\" + relative (forward slashes in `relative` become backslashes).
    std::string path(const std::string& relative) const;
    // Keeps the folder after the test (for a look at what a failing test left).
    void keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

// Joins two path pieces with one backslash; '/' in either becomes '\'.
std::string joinPath(const std::string& a, const std::string& b);

// Creates the folders leading to `path` (not `path` itself).
bool makeParentFolders(const std::string& path);
bool makeFolders(const std::string& path);

bool writeFile(const std::string& path, const void* data, size_t size);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);  // bytes as given, no newline translation
std::vector<uint8_t> readFile(const std::string& path);
std::string readText(const std::string& path);  // empty when missing
bool fileExists(const std::string& path);      // a file, not a folder
bool folderExists(const std::string& path);
int64_t fileSize(const std::string& path);     // -1 when missing

// Makes a tree under `root` from relative paths: entries ending in '/' are folders, the others
// small files (their parent folders made as needed). Returns false when anything failed.
bool makeTree(const std::string& root, const std::vector<std::string>& relativePaths);
bool setHidden(const std::string& path, bool hidden = true);
bool setReadOnly(const std::string& path, bool readOnly = true);

// Names in any script: the tests write them as UTF-8 literals. These convert with UTF-8 itself,
// not the active code page, so a fixture is named right whatever the program under test does.
std::wstring wideOf(const std::string& utf8);
std::string utf8Of(const std::wstring& wide);
// Folders and a copy of a file made through the wide calls with UTF-8 names.
bool makeFoldersWide(const std::string& utf8Path);
// Puts a copy of `source` (any path) at `utf8Path`, folders made as needed.
bool copyFileWide(const std::string& source, const std::string& utf8Path);
bool fileExistsWide(const std::string& utf8Path);
// A folder path under `base` of exactly `units` UTF-16 units, made of folder names of at most 80
// copies of `character` (this test host's file system takes 255 bytes a name; the platform 255
// units). Only the text: make it with makeFoldersWide.
std::string deepPath(const std::string& base, const std::string& character, size_t units);
// The short (8.3) form of an existing path, as UTF-8; empty when the volume gives none.
std::string shortPathWide(const std::string& utf8Path);

// Names in a folder (no "." or ".."), in the order FindFirstFile gives them (the wide search, so a
// name of any length comes back whole).
std::vector<std::string> listFolder(const std::string& folder);
// Removes a file or a whole tree; true when nothing is left.
bool removeTree(const std::string& path);

// The process's current directory, and setting it (RAII restores the previous one).
// The handles a process has open: GetProcessHandleCount where it answers, else (Wine answers 0)
// by asking about every handle value in turn (GetHandleInformation here, DuplicateHandle for
// another process, which needs PROCESS_DUP_HANDLE access).
DWORD openHandleCount(HANDLE process = GetCurrentProcess());

std::string currentDirectory();
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& folder);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::string previous_;
};

}  // namespace test
