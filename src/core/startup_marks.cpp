/*
 * Collects named performance-counter readings in one fixed table and writes them out as text on
 * request. Both entry points first ask enabled(), which reads the environment once and keeps the
 * answer.
 */
#include "core/startup_marks.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/text.h"
#include "core/types.h"

namespace {

constexpr int kMaxMarks = 96;
constexpr int kNameSize = 40;

struct Marks {
    bool looked = false;
    bool enabled = false;
    char path[kPathSize] = {};
    int count = 0;
    char names[kMaxMarks][kNameSize] = {};
    LONGLONG ticks[kMaxMarks] = {};
};

Marks marks;

bool enabled() {
    if (!marks.looked) {
        marks.looked = true;
        DWORD n = GetEnvironmentVariableA("VIMORA_STARTUP_LOG", marks.path, sizeof marks.path);
        // The call returns 0 for an unset variable and the needed size when the buffer is too
        // small, so a path that does not fit leaves marking off.
        marks.enabled = n > 0 && n < sizeof marks.path;
    }
    return marks.enabled;
}

}  // namespace

void startupMark(const char* name) {
    if (!enabled() || !name || marks.count >= kMaxMarks) return;
    LARGE_INTEGER now;
    // Read before the search for an earlier mark, so that the search does not add to the time.
    QueryPerformanceCounter(&now);
    for (int i = 0; i < marks.count; ++i)
        if (std::strcmp(marks.names[i], name) == 0) return;
    copyTextCut(marks.names[marks.count], kNameSize, name);
    marks.ticks[marks.count] = now.QuadPart;
    ++marks.count;
}

void writeStartupMarks() {
    if (!enabled()) return;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    FILE* file = std::fopen(marks.path, "w");
    if (!file) return;
    for (int i = 0; i < marks.count; ++i)
        std::fprintf(file, "%s %lld %lld\n", marks.names[i], static_cast<long long>(marks.ticks[i]),
                     static_cast<long long>(frequency.QuadPart));
    std::fclose(file);
}
