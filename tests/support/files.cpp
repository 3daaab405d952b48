/*
 * Gives tests a scratch folder plus helpers to fill, inspect and clear it through Win32 calls.
 * TempDir claims a new folder when built and hands it to removeTree when destroyed, unless it was
 * told to keep it. The narrow helpers pass paths to the A functions, while the wide ones,
 * listFolder and removeTree convert from UTF-8, mostly by way of longForm, and call the W
 * functions. Failure shows in the result as false, an empty value or -1, so a test has to check
 * it.
 */
#include "support/files.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/holders.h"

namespace test {
namespace {

std::string backslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// Tells apart folders that one process makes within the same tick; atomic, so threads may make
// them at the same time.
std::atomic<unsigned> tempCounter{0};

}  // namespace

// An empty piece gives back the other one with no separator added. Otherwise at most one backslash
// is dropped on each side of the joint, so "C:\a\" and "/b" give "C:\a\b".
std::string joinPath(const std::string& a, const std::string& b) {
    std::string left = backslashed(a);
    std::string right = backslashed(b);
    if (left.empty()) return right;
    if (right.empty()) return left;
    if (left.back() == '\\') left.pop_back();
    if (right.front() == '\\') right.erase(0, 1);
    return left + "\\" + right;
}

TempDir::TempDir() : TempDir("t") {}

// When all hundred attempts fail, path_ stays empty, and the destructor then has nothing to
// remove.
TempDir::TempDir(const std::string& hint) {
    char base[MAX_PATH + 1] = {};
    // On success the result is the length without the terminator; when the buffer is too small it
    // is the size needed. The test n < sizeof base therefore rejects both a failure and a cut-off
    // path.
    DWORD n = GetTempPathA(sizeof base, base);
    std::string root = (n > 0 && n < sizeof base) ? std::string(base, n) : std::string("C:\\windows\\temp\\");
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[96];
        // The text is cut at 95 characters, so the hint must be short enough to leave room for the
        // numbers that make the name unique.
        std::snprintf(name, sizeof name, "vimora-%s-%lu-%u-%lu", hint.c_str(), GetCurrentProcessId(),
                      tempCounter.fetch_add(1), GetTickCount() % 100000);
        std::string candidate = joinPath(root, name);
        // Creating fails on a name that already exists, so success means the folder is new and
        // belongs to this object alone.
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    if (!keep_ && !path_.empty()) removeTree(path_);
}

std::string TempDir::path(const std::string& relative) const { return joinPath(path_, relative); }

bool makeFolders(const std::string& path) {
    std::string p = backslashed(path);
    if (p.empty()) return false;
    if (folderExists(p)) return true;
    size_t cut = p.find_last_of('\\');
    // The parent comes first. In "C:\a\b" the cut is at 4, so "C:\a" is made; there the cut is at
    // 2 and the recursion stops before the bare drive. The parent's result can be ignored, as
    // creating the child fails without it.
    if (cut != std::string::npos && cut > 2) makeFolders(p.substr(0, cut));
    // The second test accepts a folder that exists by now. For "C:\a\" the recursion has just made
    // "C:\a", so creating it again fails though the folder is there.
    return CreateDirectoryA(p.c_str(), nullptr) || folderExists(p);
}

bool makeParentFolders(const std::string& path) {
    std::string p = backslashed(path);
    size_t cut = p.find_last_of('\\');
    if (cut == std::string::npos) return true;
    return makeFolders(p.substr(0, cut));
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    makeParentFolders(path);
    // Replaces an existing file, but Windows refuses this for a hidden or read-only one, so clear
    // those attributes first.
    ScopedHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // An empty file needs no write, and its data pointer may be null. A size beyond 32 bits is cut
    // by the cast, and the comparison below then reports failure.
    BOOL ok = size == 0 || WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr);
    return ok && written == size;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeFile(path, bytes.data(), bytes.size());
}

bool writeText(const std::string& path, const std::string& text) { return writeFile(path, text.data(), text.size()); }

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    // Sharing everything lets a file be read while another handle has it open for writing or is
    // about to delete it.
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return bytes;
    LARGE_INTEGER size = {};
    // A file of 2 GB or more gives an empty result, just like a missing or an empty one.
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 && size.QuadPart < (int64_t(1) << 31)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
        // Trims the buffer to what was really read, which is nothing after a failed read.
        bytes.resize(got);
    }
    return bytes;
}

std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

bool fileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    // The high half is widened before the shift; as a 32-bit value it could not be shifted by 32.
    return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool makeTree(const std::string& root, const std::vector<std::string>& relativePaths) {
    bool ok = makeFolders(root);
    for (const std::string& relative : relativePaths) {
        std::string full = joinPath(root, relative);
        if (!relative.empty() && (relative.back() == '/' || relative.back() == '\\')) {
            // Drops the separator that joinPath kept, so "sub/" becomes root\sub.
            full.pop_back();
            // The call stands before "&& ok" so that later entries are still made after one has
            // failed.
            ok = makeFolders(full) && ok;
        } else {
            // Each file holds its own relative path as text, which lets a test tell the files
            // apart.
            ok = writeText(full, relative) && ok;
        }
    }
    return ok;
}

static bool setAttribute(const std::string& path, DWORD bit, bool on) {
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    a = on ? (a | bit) : (a & ~bit);
    // Clearing the last bit leaves 0; FILE_ATTRIBUTE_NORMAL is the value that stands for no
    // attributes.
    if (a == 0) a = FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesA(path.c_str(), a) != 0;
}

bool setHidden(const std::string& path, bool hidden) { return setAttribute(path, FILE_ATTRIBUTE_HIDDEN, hidden); }
bool setReadOnly(const std::string& path, bool readOnly) {
    return setAttribute(path, FILE_ATTRIBUTE_READONLY, readOnly);
}

std::wstring wideOf(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    // With an explicit length no terminator is counted, so n is the exact size of the result. The
    // API treats a length of zero as an error, hence the early return above.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(n > 0 ? size_t(n) : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

std::string utf8Of(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

namespace {

// A drive path in the long-path form, so that fixtures may go beyond what the program takes.
std::wstring longForm(const std::string& utf8Path) {
    // The prefix switches off Windows' own path clean-up, so slashes must be turned beforehand,
    // and only a full drive path gets it. Relative and network paths pass unchanged.
    std::wstring p = wideOf(backslashed(utf8Path));
    if (p.size() >= 3 && p[1] == L':' && p[2] == L'\\') return L"\\\\?\\" + p;
    return p;
}

}  // namespace

bool makeFoldersWide(const std::string& utf8Path) {
    std::string p = backslashed(utf8Path);
    if (p.empty()) return false;
    // Expects a drive path and starts behind "C:\". For "C:\a\b" it makes "C:\a" at 4 and the
    // whole path at 6, and it stops at the first folder that can't be made.
    for (size_t at = 3; at <= p.size(); ++at) {
        if (at < p.size() && p[at] != '\\') continue;
        std::wstring part = longForm(p.substr(0, at));
        DWORD a = GetFileAttributesW(part.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!CreateDirectoryW(part.c_str(), nullptr)) return false;
    }
    return true;
}

bool copyFileWide(const std::string& source, const std::string& utf8Path) {
    std::string target = backslashed(utf8Path);
    size_t cut = target.find_last_of('\\');
    // For a file right under the drive the folder part is just "C:", which makeFoldersWide accepts
    // without creating anything.
    if (cut != std::string::npos && !makeFoldersWide(target.substr(0, cut))) return false;
    return CopyFileW(longForm(source).c_str(), longForm(target).c_str(), FALSE) != 0;
}

bool fileExistsWide(const std::string& utf8Path) {
    DWORD a = GetFileAttributesW(longForm(utf8Path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string deepPath(const std::string& base, const std::string& character, size_t units) {
    std::string path = backslashed(base);
    // Lengths are counted in UTF-16 units, not UTF-8 bytes, since Windows limits paths that way.
    const size_t each = wideOf(character).size();
    size_t used = wideOf(path).size();
    bool newName = true;
    size_t inName = 0;
    // From "C:\t" (4 units) with "x" and 88 units: a backslash and 80 characters reach 85, then a
    // backslash and two more reach 88. With each at 0 the path would never grow, so the loop is
    // not entered.
    while (used < units && each > 0) {
        const size_t left = units - used;
        if (newName) {
            if (left < 1 + each) break;  // no room for a backslash and a character
            path += "\\";
            ++used;
            newName = false;
            inName = 0;
            continue;
        }
        if (left < each) break;
        path += character;
        used += each;
        // A new name after 80 characters, unless what is left is too little for one.
        if (++inName >= 80 && units - used >= 1 + each) newName = true;
    }
    return path;
}

std::string shortPathWide(const std::string& utf8Path) {
    wchar_t shortForm[1024] = {};
    DWORD n = GetShortPathNameW(wideOf(backslashed(utf8Path)).c_str(), shortForm, 1024);
    // A result of 1024 or more is the size needed, not a length, so the buffer holds no usable
    // path.
    if (n == 0 || n >= 1024) return std::string();
    return utf8Of(shortForm);
}

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    ScopedFind find(FindFirstFileW(longForm(joinPath(folder, "*")).c_str(), &data));
    if (!find) return names;
    do {
        // Leaving out these two matters to removeTree, which would otherwise recurse into the same
        // folder or climb to its parent.
        if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L"..")) names.push_back(utf8Of(data.cFileName));
    } while (FindNextFileW(find.get(), &data));
    return names;
}

bool removeTree(const std::string& path) {
    const std::wstring wide = longForm(path);
    DWORD a = GetFileAttributesW(wide.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return true;
    // A read-only file or folder can't be deleted, so the attributes are reset first; the value
    // read above still tells which kind it is.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(wide.c_str()) != 0;
    // Results of the children are not collected: a folder that still holds something can't be
    // removed, so the last call reports it.
    for (const std::string& name : listFolder(path)) removeTree(joinPath(path, name));
    return RemoveDirectoryW(wide.c_str()) != 0;
}

DWORD openHandleCount(HANDLE process) {
    DWORD reported = 0;
    if (GetProcessHandleCount(process, &reported) && reported > 0) return reported;
    const bool self = GetProcessId(process) == GetCurrentProcessId();
    // Handle values are multiples of four, given out lowest first: past 4096 unused values in a
    // row after the last one found there are no more.
    DWORD count = 0;
    uintptr_t last = 0;
    // With the last open handle at 64, the search goes on to 64 + 16384 = 16448 before giving up;
    // the fixed bound caps it in any case.
    for (uintptr_t value = 4; value < (uintptr_t(1) << 24) && value <= last + 4 * 4096; value += 4) {
        HANDLE h = reinterpret_cast<HANDLE>(value);
        bool open = false;
        if (self) {
            DWORD flags = 0;
            open = GetHandleInformation(h, &flags) != 0;
        } else {
            HANDLE copy = nullptr;
            open = DuplicateHandle(process, h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0;
            // Closed at once, so that probing doesn't pile up handles in this process.
            if (open) CloseHandle(copy);
        }
        if (open) {
            ++count;
            last = value;
        }
    }
    return count;
}

std::string currentDirectory() {
    char buffer[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    return (n > 0 && n < sizeof buffer) ? std::string(buffer, n) : std::string();
}

// The old directory is stored before the change. The setting belongs to the whole process, so
// nested objects must end in reverse order. Windows won't remove a folder that is current, so
// declare a TempDir before the CurrentDirectory that enters it.
CurrentDirectory::CurrentDirectory(const std::string& folder) : previous_(currentDirectory()) {
    SetCurrentDirectoryA(folder.c_str());
}

CurrentDirectory::~CurrentDirectory() {
    if (!previous_.empty()) SetCurrentDirectoryA(previous_.c_str());
}

}  // namespace test
