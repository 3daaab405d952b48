// Arbitrary bytes as a settings file (narrow, or UTF-16 after its mark), read through a table with
// every type code and every reading rule, from the file and from memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/settings_format.h"
#include "core/text.h"

namespace {
std::string scratchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/vimora_fuzz_" + std::to_string(getpid()) + ".ini";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = scratchPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    int8_t i8 = 0;
    uint8_t flag = 0;
    uint32_t i16 = 0, i32 = 0, o16 = 0, o32 = 0, h16 = 0, h32 = 0;
    float fl = 0;
    double db = 0;
    char text[5] = {};
    char path260[260] = {};
    uint32_t bad = 0;
    uint32_t older = 0;
    int32_t notNegative = 0;
    char whole[8] = {};
    char wholePath[kPathSize] = {};
    SettingEntry table[] = {
        {"a", SettingInt8, &i8, 0},     {"b", SettingBool, &flag, 0},   {"c", SettingInt16, &i16, 0},
        {"d", SettingInt32, &i32, 0},   {"e", SettingOct16, &o16, 0},   {"f", SettingOct32, &o32, 0},
        {"g", SettingHex16, &h16, 0},   {"h", SettingHex32, &h32, 0},   {"i", SettingFloat, &fl, 0},
        {"j", SettingDouble, &db, 0},   {"k", SettingText, text, sizeof text},
        {"folder", SettingText, path260, sizeof path260}, {"z", 99, &bad, 0},
        {"l", SettingInt32, &older, 0, SettingRead::Older16},
        {"m", SettingInt32, &notNegative, 0, SettingRead::AtLeastZero},
        {"n", SettingText, whole, sizeof whole, SettingRead::WholeText},
        {"p", SettingText, wholePath, sizeof wholePath, SettingRead::WholeText},
        {nullptr, 0, nullptr, 0}};
    readSection(path.c_str(), table, "[S]");
    readSection(path.c_str(), table, nullptr);
    // The same bytes read from memory: never a byte past them.
    readSectionFromText(reinterpret_cast<const char*>(data), size, "fuzz", table, "[S]");
    readSectionFromText(reinterpret_cast<const char*>(data), size, "fuzz", table, nullptr);
    if (text[sizeof text - 1] != '\0' || path260[sizeof path260 - 1] != '\0') std::abort();
    if (bad != 0) std::abort();
    if (notNegative < 0 || whole[sizeof whole - 1] != '\0' || wholePath[sizeof wholePath - 1] != '\0') std::abort();
    // Old files' bytes are read as Windows-1252 here and every cut falls between characters, so
    // whatever was stored is UTF-8; a path is within the path limit or was never stored.
    for (const char* stored : {static_cast<const char*>(text), static_cast<const char*>(path260),
                               static_cast<const char*>(whole), static_cast<const char*>(wholePath)})
        if (!isValidUtf8(stored)) std::abort();
    if (!isPathInLimit(whole) || !isPathInLimit(wholePath)) std::abort();
    return 0;
}
