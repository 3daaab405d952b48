#include "exhibit/opening.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "core/modal.h"
#include "core/app.h"
#include "core/settings.h"
#include "core/holders.h"
#include "core/narrow_text.h"
#include "core/viewer.h"
#include "exhibit/opening_text.h"
#include "exhibit/scan.h"
#include "exhibit/sort.h"
#include "resources/ids.h"

namespace {

// The Files dialog's buffer: the folder and every chosen name.
constexpr DWORD kFilesBufferSize = 13000;

bool shiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

bool isExistingFile(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder of a named file for the full-path expansion. A file at the root ("C:\x.jpg",
// "\x.jpg") keeps its backslash: "C:" alone would mean the drive's current directory.
void cutFileToFolder(char* path) {
    char* last = std::strrchr(path, '\\');
    if (!last) return;
    bool rootOnly = (last == path) || (last == path + 2 && path[1] == ':');
    if (rootOnly) last[1] = '\0';
    else *last = '\0';
}

// The path of dropped item `index`; false when it is beyond 259 UTF-16 units, so that no item
// is ever cut into a different path.
bool droppedPath(HDROP drop, UINT index, char (&path)[kPathSize]) {
    path[0] = '\0';
    UINT length = DragQueryFileA(drop, index, nullptr, 0);
    if (length == 0 || length >= kPathSize) return false;
    if (DragQueryFileA(drop, index, path, kPathSize) != length || !isPathInLimit(path)) {
        path[0] = '\0';
        return false;
    }
    return true;
}

void appendEntries(Viewer& viewer, const std::vector<ExhibitEntry>& kept) {
    ExhibitLock ex(viewer);
    for (const ExhibitEntry& entry : kept) ex->append(entry);
}

}  // namespace

void emptyExhibit(Viewer& viewer) {
    ExhibitLock ex(viewer);
    ex->clear();
}

bool exhibitEmpty(Viewer& viewer) {
    ExhibitLock ex(viewer);
    return ex->empty();
}

bool selectEntryByPath(Viewer& viewer, const char* path) {
    if (!path || !path[0]) return false;
    ExhibitLock ex(viewer);
    int32_t index = findPathInOrder(*ex, path);
    if (index < 0) return false;
    // currentPath goes with current, so a running worker's next re-sort keeps this choice.
    ex->choose(static_cast<uint32_t>(index));
    return true;
}

void openPath(Viewer& viewer, const char* text) {
    // Quotes and trailing spaces go first; what remains is taken whole or not at all.
    char given[kCommandLineSize];
    if (!copyText(given, text ? text : "")) return;
    trimPathText(given);
    char path[kPathSize];
    if (!copyPathInLimit(path, given)) return;

    char select[kPathSize] = {};
    if (isExistingFile(path)) {
        copyText(select, path);
        cutFileToFolder(path);
    }

    char fullPath[kPathSize];
    DWORD n = GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
    // An empty text has no full path, and one that does not fit would be a different folder:
    // neither is scanned (the whole current drive would otherwise be read from its root).
    if (n == 0 || n >= sizeof fullPath || !isPathInLimit(fullPath)) return;

    if (!scanExhibit(viewer, fullPath, false)) return;
    copyText(viewer.settings.folder, fullPath);
    // The text as given, not the expanded one: a relative or differently cased name selects nothing.
    selectEntryByPath(viewer, select);
}

int CALLBACK browseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        char text[kPathSize];
        copyText(text, reinterpret_cast<const char*>(data));
        std::size_t n = std::strlen(text);
        if (n > 0 && text[n - 1] == '\\') text[n - 1] = '\0';
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(text));
    }
    return 0;
}

FolderChoice browseForFolder(HWND owner, const char* title, const char* preselect, char (&path)[kPathSize]) {
    path[0] = '\0';
    ComPtr<IMalloc> allocator;
    if (FAILED(SHGetMalloc(allocator.receive())) || !allocator) return FolderChoice::Unavailable;
    FolderChoice choice = FolderChoice::Cancelled;
    {
        ComApartment apartment;
        // The shell writes the folder's display name here, up to MAX_PATH characters: room for
        // them in any code page.
        char displayName[kPathSize] = {};
        BROWSEINFOA info = {};
        info.hwndOwner = owner;
        info.pszDisplayName = displayName;
        info.lpszTitle = title;
        info.ulFlags = 0;
        info.lpfn = browseCallback;
        info.lParam = reinterpret_cast<LPARAM>(preselect);
        LPITEMIDLIST item = SHBrowseForFolderA(&info);
        ShellMemory itemMemory(allocator.get(), item);
        if (item) {
            choice = FolderChoice::Chosen;
            // The wide form: the narrow one gives MAX_PATH bytes at most, too few for a UTF-8 path.
            wchar_t wide[MAX_PATH] = {};
            if (!SHGetPathFromIDListW(item, wide) || !narrowPathFromWide(wide, path)) path[0] = '\0';
        }
    }
    return choice;
}

bool browseRoot(Viewer& viewer) {
    // The window went while the start-up was still in progress: no dialog for it.
    if (scanClosed(viewer)) return false;
    char title[256];
    loadText(IDS_BROWSE_ROOT, title, sizeof title);
    char path[kPathSize];
    FolderChoice choice;
    bool shift;
    {
        ScopedCursorShown cursor;
        choice = browseForFolder(viewer.window, title, viewer.settings.folder, path);
        shift = shiftHeld();
    }
    if (choice != FolderChoice::Chosen || path[0] == '\0') return false;

    if (scanExhibit(viewer, path, shift)) {
        if (!shift) copyText(viewer.settings.folder, path);
    } else if (_stricmp(path, viewer.settings.folder) != 0) {
        scanExhibit(viewer, viewer.settings.folder, false);  // the previous exhibit comes back
    }
    return true;
}

bool openFilesDialog(Viewer& viewer) {
    ScopedCursorShown cursor;
    char filter[kPathSize];
    formatFilterText(viewer.settings, filter);
    char title[256];
    loadText(IDS_SELECT_IMAGES, title, sizeof title);
    std::vector<char> files(kFilesBufferSize, '\0');

    FileDialogSetUp setUp;
    setUp.owner = viewer.window;
    setUp.title = title;
    setUp.filter = filter;
    setUp.filterIndex = 0;
    setUp.initialFolder = viewer.settings.folder;
    setUp.defaultExtension = "jpg";
    setUp.flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
    WORD nameOffset = 0;
    // Exit inside the dialog leaves nothing to fill.
    if (!runFileDialog(setUp, false, files.data(), kFilesBufferSize, &nameOffset) || !viewerAlive(viewer))
        return false;
    bool shift = shiftHeld();
    files[kFilesBufferSize - 1] = '\0';
    if (!shift) emptyExhibit(viewer);

    char select[kPathSize] = {};
    // Several names: the folder ends with a NUL right before the first name.
    bool several = nameOffset > 0 && files[nameOffset - 1] == '\0';
    if (!several) {
        char chosenFolder[kPathSize];
        // A path too long for an entry would be cut into another one: it is not taken.
        if (copyPathInLimit(select, files.data()) && folderOfPath(chosenFolder, select)) {
            if (scanExhibit(viewer, chosenFolder, shift) && !shift) copyText(viewer.settings.folder, chosenFolder);
        } else {
            select[0] = '\0';
        }
    } else {
        std::vector<ExhibitEntry> chosen;
        forEachChosenFile(files.data(), files.size(), [&](const char* fullPath) {
            if (!select[0]) copyText(select, fullPath);
            chosen.push_back(makeEntryFromFile(fullPath));
        });
        appendEntries(viewer, chosen);
        sortExhibit(viewer, false);
    }
    selectEntryByPath(viewer, select);
    return true;
}

Effect dropFiles(Viewer& viewer, HDROP drop) {
    ScopedDrop dropped(drop);
    if (viewer.scanRunning.load()) return Effect::None;

    ModalGuard held(viewer, ModalCursor::Kept);
    SetForegroundWindow(viewer.window);
    bool shift = shiftHeld();
    UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);

    char select[kPathSize] = {};
    if (count == 1) {
        char path[kPathSize];
        bool fits = droppedPath(drop, 0, path);
        dropped.reset();
        if (fits) {
            if (isExistingFile(path)) {
                copyText(select, path);
                cutAtLastBackslash(path);
            }
            if (!scanExhibit(viewer, path, shift)) scanExhibit(viewer, viewer.settings.folder, false);
            else if (!shift) copyText(viewer.settings.folder, path);
        }
    } else {
        std::vector<ExhibitEntry> kept;
        for (UINT i = 0; i < count; ++i) {
            char path[kPathSize];
            if (!droppedPath(drop, i, path)) continue;
            if (!isExhibitFormat(viewer.settings, path)) continue;
            kept.push_back(makeEntryFromFile(path));
        }
        dropped.reset();
        if (!kept.empty()) {
            if (!shift) emptyExhibit(viewer);
            appendEntries(viewer, kept);
            copyText(select, kept.front().path);
            sortExhibit(viewer, false);
        }
    }
    selectEntryByPath(viewer, select);
    return Effect::ShowAgain;
}

Effect refreshExhibit(Viewer& viewer) {
    if (viewer.scanRunning.load()) return Effect::None;
    char select[kPathSize] = {};
    {
        ExhibitLock ex(viewer);
        if (ex->current < ex->count()) ex->pathAt(ex->current, select);
    }
    // Without peek the whole tree is read here, on the main thread.
    const uint8_t peek = viewer.settings.peek;
    viewer.settings.peek = 0;
    scanExhibit(viewer, viewer.settings.folder, false);
    viewer.settings.peek = peek;
    selectEntryByPath(viewer, select);
    return Effect::ShowAgain;
}

Effect browseCommand(Viewer& viewer) {
    return browseRoot(viewer) ? Effect::ShowAgain : Effect::None;
}

Effect currentFolderCommand(Viewer& viewer) {
    char currentFolder[kPathSize];
    {
        ExhibitLock ex(viewer);
        if (ex->current >= ex->count()) return Effect::None;
        char path[kPathSize];
        ex->pathAt(ex->current, path);
        if (!folderOfPath(currentFolder, path)) return Effect::None;
    }
    copyText(viewer.settings.folder, currentFolder);
    return Effect::Rescan;
}

Effect filesCommand(Viewer& viewer) {
    return openFilesDialog(viewer) ? Effect::ShowAgain : Effect::None;
}

Effect toggleSubfoldersCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.subfolders);
    return Effect::Rescan;
}

Effect toggleHiddenFoldersCommand(Viewer& viewer) {
    toggleFlag(viewer.settings.hidden);
    return Effect::Rescan;
}

Effect toggleFormatCommand(Viewer& viewer, int command) {
    uint8_t* flag = nullptr;
    switch (command) {
    case CMD_FORMAT_BMP: flag = &viewer.settings.bmp; break;
    case CMD_FORMAT_EMF: flag = &viewer.settings.emf; break;
    case CMD_FORMAT_GIF: flag = &viewer.settings.gif; break;
    case CMD_FORMAT_ICO: flag = &viewer.settings.ico; break;
    case CMD_FORMAT_JPG: flag = &viewer.settings.jpg; break;
    case CMD_FORMAT_PNG: flag = &viewer.settings.png; break;
    case CMD_FORMAT_TIF: flag = &viewer.settings.tif; break;
    case CMD_FORMAT_WEBP: flag = &viewer.settings.webp; break;
    case CMD_FORMAT_AVIF: flag = &viewer.settings.avif; break;
    case CMD_FORMAT_HEIC: flag = &viewer.settings.heic; break;
    case CMD_FORMAT_JXL: flag = &viewer.settings.jxl; break;
    default: return Effect::None;
    }
    // The flag changes even while a scan runs; only the rescan waits for another time.
    toggleFlag(*flag);
    return Effect::Rescan;
}
