#include "fileops/fileops.h"

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>

#include "core/modal.h"
#include "core/app.h"
#include "core/text.h"
#include "core/viewer.h"
#include "display/picture.h"
#include "exhibit/opening.h"
#include "exhibit/opening_text.h"
#include "exhibit/scan.h"
#include "resources/ids.h"

namespace {

// Room for a path and the texts around it in the questions and parameters.
constexpr std::size_t kTextSize = 2 * kPathSize + 64;

// currentPath as it is now; false for an empty exhibit.
bool takeCurrentPath(Viewer& viewer, char (&path)[kPathSize]) {
    ExhibitLock ex(viewer);
    copyPathWhole(path, ex->currentPath);
    return !ex->empty() && path[0] != '\0';
}

bool fileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The save dialog of Copy and Move/Rename. False when cancelled (or the name did not fit).
bool askDestination(Viewer& viewer, const char* source, bool move, char (&chosen)[kPathSize]) {
    char folder[kPathSize];
    folderOfPath(folder, source);  // none: the dialog starts where it likes

    chosen[0] = '\0';
    // The title the platform gives the file lacks the extension while known extensions are hidden.
    if (GetFileTitleA(source, chosen, static_cast<WORD>(sizeof chosen)) != 0) {
        const char* slash = strrchr(source, '\\');
        copyText(chosen, slash ? slash + 1 : source);
    }

    char extension[kExtensionSize];
    extensionOfPath(extension, source);
    char filter[64];
    if (!buildSourceFormatFilter(filter, sizeof filter, extension)) return false;

    char title[256];
    loadText(move ? IDS_MOVE_RENAME_TITLE : IDS_COPY_TITLE, title, sizeof title);

    FileDialogSetUp setUp;
    setUp.owner = viewer.window;
    setUp.title = title;
    setUp.filter = filter;
    setUp.initialFolder = folder[0] ? folder : nullptr;
    setUp.defaultExtension = extension[0] ? extension : nullptr;
    setUp.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // A name longer than the buffer makes the dialog fail, and one beyond the path limit is not
    // taken: it is never cut.
    return runFileDialog(setUp, true, chosen, sizeof chosen) && chosen[0] != '\0' && isPathInLimit(chosen);
}

}  // namespace

void replaceCurrentEntry(Viewer& viewer, const char* movedTo) {
    ExhibitEntry moved = makeEntryFromFile(movedTo);
    ExhibitLock ex(viewer);
    if (ex->current >= ex->count()) return;
    const uint32_t n = ex->files.addPath(moved.path, moved.created.value(), moved.modified.value(), moved.accessed.value());
    if (n == kNoFile) return;
    const uint32_t replaced = ex->fileAt(ex->current);
    ex->orderToChange()[ex->current] = n;
    if (ex->currentFile == replaced) ex->choose(ex->current);
    ++ex->generation;
}

namespace {

// The platform's own words for an error, without their line end.
void systemMessage(DWORD code, char* out, DWORD capacity) {
    out[0] = '\0';
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, out,
                             capacity, nullptr);
    while (n > 0 && (out[n - 1] == '\r' || out[n - 1] == '\n' || out[n - 1] == ' ')) out[--n] = '\0';
}

// Asks whether the read-only file at `path` is replaced all the same: true only for Yes.
bool confirmReadOnlyReplace(Viewer& viewer, const char* path) {
    char refusal[256];
    systemMessage(ERROR_ACCESS_DENIED, refusal, sizeof refusal);
    char question[256];
    loadText(IDS_READ_ONLY_QUESTION, question, sizeof question);
    char text[kTextSize + 512];
    if (!readOnlyQuestion(text, sizeof text, path, refusal, question)) return false;
    const int answer = messageBox(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING);
    return viewerAlive(viewer) && answer == IDYES;
}

void appendArchiveLog(const char* source, const char* archiveFolder) {
    char line[kTextSize];
    if (!archiveLogLine(line, sizeof line, source, archiveFolder)) return;
    // By its bare name, in text mode: the current directory of the moment, CR LF line ends.
    FILE* log = std::fopen("archived.log", "a");
    if (!log) return;
    std::fputs(line, log);
    std::fputs("\n", log);
    std::fclose(log);
}

}  // namespace

void viewCurrent(Viewer& viewer) {
    char path[kPathSize];
    if (!takeCurrentPath(viewer, path)) return;
    HINSTANCE result = ShellExecuteA(viewer.window, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) <= 32) messageBoxById(IDS_CANT_OPEN_FILE, MB_ICONINFORMATION);
}

void exploreCurrent(Viewer& viewer) {
    char path[kPathSize];
    bool empty = !takeCurrentPath(viewer, path);
    char parameter[kTextSize];
    if (!exploreParameter(parameter, sizeof parameter, empty, path, viewer.settings.folder)) return;
    HINSTANCE result = ShellExecuteA(viewer.window, "open", viewer.settings.fileManager, parameter[0] ? parameter : nullptr,
                                     nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) <= 32) messageBoxById(IDS_CANT_OPEN_FOLDER, MB_ICONINFORMATION);
}

void openWithCurrent(Viewer& viewer) {
    char path[kPathSize];
    if (!takeCurrentPath(viewer, path)) return;
    char parameters[kTextSize];
    if (!openWithParameters(parameters, sizeof parameters, path)) return;
    ShellExecuteA(viewer.window, "open", "rundll32.exe", parameters, nullptr, SW_SHOWNORMAL);
}

namespace {

Effect copyOrMoveCurrent(Viewer& viewer, bool move) {
    char source[kPathSize];
    if (!takeCurrentPath(viewer, source)) return Effect::None;
    char chosen[kPathSize];
    if (!askDestination(viewer, source, move, chosen) || !viewerAlive(viewer)) return Effect::None;

    if (!move) {
        const DWORD attributes = GetFileAttributesA(chosen);
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
                              !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        // The dialog's "replace?" does not say the file is read-only: that is asked on its own,
        // in the platform's words for the refusal, and only a Yes to it replaces the file.
        if (readOnly && !confirmReadOnlyReplace(viewer, chosen)) return Effect::None;
        if (readOnly) SetFileAttributesA(chosen, attributes & ~FILE_ATTRIBUTE_READONLY);
        // Replaces an existing file: the dialog has asked. A copy onto the file itself fails.
        if (!CopyFileA(source, chosen, FALSE)) {
            if (readOnly) SetFileAttributesA(chosen, attributes);
            messageBoxById(IDS_COPY_FAILED, MB_ICONWARNING);
            return Effect::None;
        }
        // The copy is still the read-only file the user kept.
        if (readOnly) SetFileAttributesA(chosen, GetFileAttributesA(chosen) | FILE_ATTRIBUTE_READONLY);
        return Effect::None;
    }

    releasePicture(viewer.picture);  // the file must not be held open
    if (!MoveFileA(source, chosen)) {
        messageBoxById(IDS_MOVE_FAILED, MB_ICONWARNING);
        return Effect::None;
    }
    replaceCurrentEntry(viewer, chosen);
    return Effect::ShowAgain;
}

Effect recycleOrDeleteCurrent(Viewer& viewer, bool recycle) {
    char path[kPathSize];
    if (!takeCurrentPath(viewer, path)) return Effect::None;
    if (viewer.settings.confirmdelete) {
        char lead[256];
        loadText(recycle ? IDS_RECYCLE_QUESTION : IDS_DELETE_QUESTION, lead, sizeof lead);
        char question[kTextSize];
        if (!deleteQuestion(question, sizeof question, lead, path)) return Effect::None;
        int answer = messageBox(question, MB_OKCANCEL | MB_ICONQUESTION);
        if (!viewerAlive(viewer) || answer != IDOK) return Effect::None;
    }

    releasePicture(viewer.picture);
    bool done;
    if (recycle) {
        // A list of one: the path and two terminators.
        char from[kPathSize + 1] = {};
        copyText(from, kPathSize, path);
        SHFILEOPSTRUCTA operation = {};
        operation.hwnd = nullptr;
        operation.wFunc = FO_DELETE;
        operation.pFrom = from;
        operation.pTo = nullptr;
        operation.fFlags = FOF_ALLOWUNDO;
        int result = SHFileOperationA(&operation);
        // Declining the shell's own question returns 0 with the operation aborted; the file is
        // still there then, and so its entry stays.
        done = result == 0 && !operation.fAnyOperationsAborted && !fileExists(path);
    } else {
        done = std::remove(path) == 0;
    }
    if (!viewerAlive(viewer)) return Effect::None;
    if (!done) {
        messageBoxById(IDS_RECYCLE_FAILED, MB_ICONINFORMATION);
        return Effect::None;
    }
    return removeCurrentEntry(viewer);
}

// The folder dialog for `archive`. False when the dialog could not be shown at all.
bool chooseArchiveFolder(Viewer& viewer) {
    char title[256];
    loadText(IDS_ARCHIVE_FOLDER, title, sizeof title);
    char path[kPathSize];
    FolderChoice choice;
    {
        ScopedCursorShown cursor;
        choice = browseForFolder(viewer.window, title, viewer.settings.archive, path);
    }
    if (choice == FolderChoice::Unavailable) return false;
    // A virtual folder without a path leaves the archive folder empty.
    if (choice == FolderChoice::Chosen && viewerAlive(viewer)) copyPathWhole(viewer.settings.archive, path);
    return true;
}

}  // namespace

Effect copyOrMoveCommand(Viewer& viewer, int command) { return copyOrMoveCurrent(viewer, command == CMD_MOVE_RENAME); }

Effect recycleOrDeleteCommand(Viewer& viewer, int command) { return recycleOrDeleteCurrent(viewer, command == CMD_RECYCLE); }

Effect archiveCurrent(Viewer& viewer) {
    if (!viewer.settings.archiving) return Effect::None;
    {
        ModalGuard held(viewer, ModalCursor::Kept);
        while (!viewer.settings.archive[0]) {
            if (!chooseArchiveFolder(viewer)) break;
            if (!viewerAlive(viewer)) return Effect::None;
        }
    }
    if (!viewer.settings.archive[0]) return Effect::None;  // the folder dialog could not be shown

    char source[kPathSize];
    if (!takeCurrentPath(viewer, source)) return Effect::None;
    char destination[kPathSize];
    bool fits = archiveDestination(destination, viewer.settings.archive, source);

    releasePicture(viewer.picture);
    // MoveFileA never replaces a file of the same name already in the archive.
    if (!fits || !MoveFileA(source, destination)) {
        messageBoxById(IDS_ARCHIVE_FAILED, MB_ICONWARNING);
        return Effect::None;
    }
    if (viewer.settings.archivelog) appendArchiveLog(source, viewer.settings.archive);
    return removeCurrentEntry(viewer);
}

void archiveFolderCommand(Viewer& viewer) { chooseArchiveFolder(viewer); }

Effect removeCurrentEntry(Viewer& viewer) {
    {
        ExhibitLock ex(viewer);
        if (ex->current < ex->count()) {
            std::vector<uint32_t>& order = ex->orderToChange();
            if (order[ex->current] == ex->currentFile) ex->currentFile = kNoFile;
            order.erase(order.begin() + ex->current);
            ++ex->generation;
            if (ex->current >= ex->count()) ex->current = 0;
        }
    }
    // The next file follows; an empty exhibit ends in "No files" and Browse there.
    return Effect::ShowAgain;
}

void exploreWithDialog(Viewer& viewer) {
    DialogBoxParamA(resourceInstance(), MAKEINTRESOURCEA(IDD_EXPLORE_WITH), dialogOwner(viewer), exploreWithDialogProc,
                    reinterpret_cast<LPARAM>(&viewer));
}

INT_PTR CALLBACK exploreWithDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Viewer* viewer = reinterpret_cast<Viewer*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        viewer = reinterpret_cast<Viewer*>(lParam);
        // The edit takes no more than a path holds (259 UTF-16 units), so nothing is ever cut from it.
        SendDlgItemMessageA(dialog, IDC_EDIT, EM_LIMITTEXT, kPathUnits, 0);
        if (viewer) SetDlgItemTextA(dialog, IDC_EDIT, viewer->settings.fileManager);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (viewer) {
                // Read into a path's room (the edit's 259 units, up to 3 bytes each) and taken whole.
                char text[kPathSize] = {};
                GetDlgItemTextA(dialog, IDC_EDIT, text, sizeof text);
                if (isPathInLimit(text)) copyPathWhole(viewer->settings.fileManager, text);
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_BROWSE_PROGRAM: {
            if (!viewer) return TRUE;
            char file[kPathSize];
            copyPathWhole(file, viewer->settings.fileManager);
            FileDialogSetUp setUp;
            setUp.filter = "EXE Files (*.exe)\0*.exe\0";
            setUp.defaultExtension = "exe";
            setUp.flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
            if (runFileDialog(setUp, false, file, sizeof file) && file[0] && isPathInLimit(file) && viewerAlive(*viewer)) {
                // Stored at once: leaving the dialog with Esc afterwards keeps it.
                copyPathWhole(viewer->settings.fileManager, file);
                SetDlgItemTextA(dialog, IDC_EDIT, viewer->settings.fileManager);
            }
            return TRUE;
        }
        }
        break;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}
