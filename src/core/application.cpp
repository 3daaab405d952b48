#include "core/app.h"

#include <cstring>
#include <string>

#include "core/text.h"
#include "resources/ids.h"

namespace {

Application theApplication;

}  // namespace

Application& app() { return theApplication; }

HINSTANCE resourceInstance() {
    const Application& a = app();
    if (a.resourceModule) return a.resourceModule;
    if (a.instance) return a.instance;
    return GetModuleHandleA(nullptr);
}

namespace {

// Text `id` of `module`'s string table in the active code page, cut between characters to fit;
// false when the module has none. (The narrow call would cut at a byte count, which may fall
// inside a character.)
bool loadTextFrom(HINSTANCE module, UINT id, char* buffer, int capacity) {
    if (!module) return false;
    const wchar_t* text = nullptr;
    // A capacity of 0 gives the text in the resource itself and its length.
    const int units = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (units <= 0 || !text) return false;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text, units, &narrow[0], bytes, nullptr, nullptr) != bytes) return false;
    copyTextCut(buffer, static_cast<std::size_t>(capacity), narrow.c_str());
    return buffer[0] != '\0';
}

}  // namespace

void loadText(UINT id, char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return;
    buffer[0] = '\0';
    Application& a = app();
    if (loadTextFrom(a.resourceModule, id, buffer, capacity)) return;
    if (loadTextFrom(a.instance, id, buffer, capacity)) return;
    // Embedded use (no instance stored yet): the module that holds our resources.
    if (!a.instance && !a.resourceModule && loadTextFrom(GetModuleHandleA(nullptr), id, buffer, capacity)) return;
    buffer[0] = '\0';
}

const char* loadTextIntoBuffer(UINT id) {
    loadText(id, app().textBuffer, 256);
    return app().textBuffer;
}

int messageBox(const char* text, UINT type) {
    return MessageBoxA(app().mainWindow, text, app().productTitle, type);
}

int messageBoxById(UINT id, UINT type) {
    char text[256];
    loadText(id, text, sizeof text);
    return messageBox(text, type);
}

