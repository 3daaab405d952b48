// Shared pieces of the desktop, file-operation and control tests: the desktop registry values of
// the test prefix (read, set, and put back afterwards), the 32-bit BMP header, and the stand-in
// program started as a second process.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace desktoptest {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";
inline const char* const kWallpaperValues[] = {"Wallpaper", "TileWallpaper", "WallpaperStyle", "PrevWallpaper",
                                               "PrevTileWallpaper"};

// A string value of HKCU\Control Panel\Desktop; nullopt when missing.
inline std::optional<std::string> readDesktop(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1, type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return std::nullopt;
    return std::string(buffer);
}

// Sets (a string) or removes (nullopt) a value.
inline void writeDesktop(const char* name, const std::optional<std::string>& value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    if (value)
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>(value->size() + 1));
    else
        RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// The five wallpaper values as they are, put back when the object goes; the constructor starts
// each test from a desktop with no wallpaper and nothing remembered.
class DesktopValues {
public:
    DesktopValues() {
        for (const char* name : kWallpaperValues) saved_.push_back(readDesktop(name));
        for (const char* name : kWallpaperValues) writeDesktop(name, std::nullopt);
    }
    ~DesktopValues() {
        for (size_t i = 0; i < saved_.size(); ++i) writeDesktop(kWallpaperValues[i], saved_[i]);
    }
    DesktopValues(const DesktopValues&) = delete;
    DesktopValues& operator=(const DesktopValues&) = delete;

    // All five values, missing ones as "<none>", for comparing whole states.
    static std::vector<std::string> snapshot() {
        std::vector<std::string> values;
        for (const char* name : kWallpaperValues) values.push_back(readDesktop(name).value_or("<none>"));
        return values;
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

struct BmpHeader {
    bool ok = false;
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
};
inline BmpHeader readBmpHeader(const std::string& path) {
    std::vector<uint8_t> bytes = test::readFile(path);
    BmpHeader header;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return header;
    std::memcpy(&header.width, &bytes[18], 4);
    std::memcpy(&header.height, &bytes[22], 4);
    std::memcpy(&header.bitCount, &bytes[28], 2);
    if (header.height < 0) header.height = -header.height;
    header.ok = true;
    return header;
}

// standin.exe beside the test program.
inline std::string standInPath() {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe, n);
    return path.substr(0, path.find_last_of('\\') + 1) + "standin.exe";
}

// What the stand-in started as an ordinary program writes: its whole command line, into the file
// named while the object lives.
class StandInRecord {
public:
    explicit StandInRecord(const std::string& path) : path_(path) {
        SetEnvironmentVariableA("VIMORA_STANDIN_RECORD", path.c_str());
    }
    ~StandInRecord() { SetEnvironmentVariableA("VIMORA_STANDIN_RECORD", nullptr); }
    StandInRecord(const StandInRecord&) = delete;
    StandInRecord& operator=(const StandInRecord&) = delete;

    // The command line once the stand-in has written it; empty when it did not within 5 s.
    std::string wait() const {
        for (int i = 0; i < 200; ++i) {
            std::string text = test::readText(path_);
            if (!text.empty()) return text;
            Sleep(25);
        }
        return std::string();
    }

private:
    std::string path_;
};

// The stand-in Blackbox shell, running in its own process while the object lives.
class StandInShell {
public:
    explicit StandInShell(const std::string& logPath) : log_(logPath) {
        std::string commandLine = "\"" + standInPath() + "\" blackbox " + logPath;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        std::vector<char> text(commandLine.begin(), commandLine.end());
        text.push_back('\0');
        if (!CreateProcessA(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return;
        CloseHandle(process.hThread);
        process_ = process.hProcess;
        for (int i = 0; i < 200 && !window_; ++i) {
            window_ = FindWindowA("BlackboxClass", "Blackbox");
            if (!window_) Sleep(25);
        }
    }
    ~StandInShell() {
        if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
        if (process_) {
            if (WaitForSingleObject(process_, 5000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
            CloseHandle(process_);
        }
    }
    StandInShell(const StandInShell&) = delete;
    StandInShell& operator=(const StandInShell&) = delete;

    HWND window() const { return window_; }

    struct Received {
        uint64_t id = 0;
        std::vector<uint8_t> bytes;
    };
    // Everything received so far, in order.
    std::vector<Received> received() const {
        std::vector<uint8_t> all = test::readFile(log_);
        std::vector<Received> records;
        size_t at = 0;
        while (at + 12 <= all.size()) {
            Received r;
            uint32_t size = 0;
            std::memcpy(&r.id, &all[at], 8);
            std::memcpy(&size, &all[at + 8], 4);
            at += 12;
            if (at + size > all.size()) break;
            r.bytes.assign(all.begin() + at, all.begin() + at + size);
            at += size;
            records.push_back(r);
        }
        return records;
    }

private:
    std::string log_;
    HANDLE process_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace desktoptest
