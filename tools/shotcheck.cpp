// Tells whether a screenshot shows Vimora showing a picture: run beside a running Vimora, on the
// same display, right after the screenshot was taken.
//   shotcheck <screenshot> <folder>
// It passes when the program's main window is up with no other window of the program in front
// (a message box), its caption names a file in <folder> or below, and a good share of the
// screenshot inside the window is picture: neither black nor the one flat colour of a background
// or dialog. It prints what it found either way; exit code 0 when it passes, 1 when not, 2 on a
// wrong command line.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/images.h"

namespace {

// A picture's pixels must cover at least this share of the screenshot: a message box, an empty
// window or a small icon on black stays far below it, any of the gallery's pictures fitted to
// the window far above it.
constexpr int kPictureSharePercent = 20;

std::string windowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return test::utf8Of(text);
}

std::string classOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct Windows {
    DWORD process = 0;
    HWND hidden = nullptr;
    HWND main = nullptr;
    std::vector<HWND> others;  // visible top-level windows of the program besides the main one
};

BOOL CALLBACK collect(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Windows*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != found->process || window == found->hidden || !IsWindowVisible(window)) return TRUE;
    if (!found->main && GetWindow(window, GW_OWNER) == found->hidden && classOf(window) == "#32770")
        found->main = window;
    else
        found->others.push_back(window);
    return TRUE;
}

// The texts of a message box: its caption and its static controls.
std::string boxText(HWND box) {
    std::string text = "\"" + windowText(box) + "\"";
    for (HWND child = FindWindowExA(box, nullptr, "Static", nullptr); child;
         child = FindWindowExA(box, child, "Static", nullptr)) {
        std::string line = windowText(child);
        if (!line.empty()) text += ": " + line;
    }
    return text;
}

// The file under `folder` whose name without extension (or whose whole path) is `name`; empty
// when there is none.
std::string findNamed(const std::string& folder, const std::string& name, int depth = 0) {
    if (depth > 16) return std::string();
    for (const std::string& entry : test::listFolder(folder)) {
        const std::string path = test::joinPath(folder, entry);
        const DWORD attributes = GetFileAttributesW(test::wideOf(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            std::string found = findNamed(path, name, depth + 1);
            if (!found.empty()) return found;
            continue;
        }
        const size_t dot = entry.find_last_of('.');
        if (entry.substr(0, dot) == name || path == name) return path;
    }
    return std::string();
}

bool nearBlack(uint32_t rgb) { return test::sameColour(rgb, 0, 24); }

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3) {
        std::fprintf(stderr, "usage: shotcheck <screenshot> <folder>\n");
        return 2;
    }
    const std::string shotPath = test::utf8Of(argv[1]), folder = test::utf8Of(argv[2]);

    Windows found;
    found.hidden = FindWindowA("Vimora", nullptr);
    if (!found.hidden) {
        std::printf("shotcheck: Vimora is not running\n");
        return 1;
    }
    GetWindowThreadProcessId(found.hidden, &found.process);
    EnumWindows(collect, LPARAM(&found));
    if (!found.others.empty()) {
        for (HWND other : found.others) std::printf("shotcheck: a message box is up: %s\n", boxText(other).c_str());
        return 1;
    }
    if (!found.main) {
        std::printf("shotcheck: Vimora shows no window\n");
        return 1;
    }

    const std::string caption = windowText(found.main);
    const size_t dash = caption.rfind(" - ");
    const std::string name = dash == std::string::npos ? std::string() : caption.substr(0, dash);
    const std::string file = name.empty() ? std::string() : findNamed(folder, name);
    if (file.empty()) {
        std::printf("shotcheck: the caption \"%s\" names no file in %s\n", caption.c_str(), folder.c_str());
        return 1;
    }
    std::printf("shotcheck: the caption \"%s\" names %s\n", caption.c_str(), file.c_str());

    // The screenshot is of the whole screen; the window's client area is where the picture is.
    const test::DecodedImage shot = test::decodeImage(shotPath);
    if (!shot.ok) {
        std::printf("shotcheck: could not read the screenshot %s\n", shotPath.c_str());
        return 1;
    }
    RECT client = {};
    GetClientRect(found.main, &client);
    MapWindowPoints(found.main, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const int left = std::max<int>(client.left, 0), top = std::max<int>(client.top, 0);
    const int right = std::min<int>(client.right, shot.width), bottom = std::min<int>(client.bottom, shot.height);

    // The background or a dialog is one flat colour: the commonest one in the window, in steps
    // of 16 per component so that a JPEG's noise does not split it.
    std::vector<uint32_t> counts(4096, 0);
    auto bin = [](uint32_t rgb) { return ((rgb >> 12) & 0xF00) | ((rgb >> 8) & 0xF0) | ((rgb >> 4) & 0xF); };
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ++counts[bin(shot.rgb(x, y))];
    uint32_t flat = 0;
    for (uint32_t b = 1; b < counts.size(); ++b)
        if (counts[b] > counts[flat]) flat = b;

    size_t picture = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t rgb = shot.rgb(x, y);
            if (!nearBlack(rgb) && bin(rgb) != flat) ++picture;
        }
    const size_t total = size_t(shot.width) * size_t(shot.height);
    const int share = int(picture * 100 / (total ? total : 1));
    std::printf("shotcheck: the window's %ldx%ld client area at %ld,%ld is %d%% of the %dx%d screenshot in picture\n",
                client.right - client.left, client.bottom - client.top, client.left, client.top, share, shot.width,
                shot.height);
    if (share < kPictureSharePercent) {
        std::printf("shotcheck: the screenshot shows too little picture (at least %d%% wanted)\n", kPictureSharePercent);
        return 1;
    }
    return 0;
}
