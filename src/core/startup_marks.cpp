/*
 * Collects named time stamps in one fixed table shared by the threads and dumps it as text. The
 * first call settles from the environment whether marking is on. After that, marks are added under
 * a lock, and the writer holds the same lock while it prints them.
 */
#include "core/startup_marks.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/text.h"
#include "core/types.h"

namespace {

constexpr int kMaxMarks = 96;
// Terminator included: a name must keep to 39 bytes for startupMark to recognise it again.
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
// Guards marks' count, names and ticks: the decoding threads mark their stages too. `enabled`
// is settled on the first mark, made by the entry before any other thread starts.
SRWLOCK marksLock = SRWLOCK_INIT;

bool enabled() {
    if (!marks.looked) {
        marks.looked = true;
        DWORD n = GetEnvironmentVariableA("VIMORA_STARTUP_LOG", marks.path, sizeof marks.path);
        // The call returns 0 for an unset variable and the size needed for a path that does not
        // fit; both leave marking off.
        marks.enabled = n > 0 && n < sizeof marks.path;
    }
    return marks.enabled;
}

}  // namespace

void startupMark(const char* name) {
    if (!enabled() || !name) return;
    LARGE_INTEGER now;
    // Read before the lock, so waiting for another thread does not count.
    QueryPerformanceCounter(&now);
    AcquireSRWLockExclusive(&marksLock);
    // A full table counts as known, which drops the 97th name.
    bool known = marks.count >= kMaxMarks;
    for (int i = 0; i < marks.count && !known; ++i) known = std::strcmp(marks.names[i], name) == 0;
    if (!known) {
        copyTextCut(marks.names[marks.count], kNameSize, name);
        marks.ticks[marks.count] = now.QuadPart;
        ++marks.count;
    }
    ReleaseSRWLockExclusive(&marksLock);
}

void writeStartupMarks() {
    if (!enabled()) return;
    AcquireSRWLockExclusive(&marksLock);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    FILE* file = std::fopen(marks.path, "w");
    for (int i = 0; file && i < marks.count; ++i)
        std::fprintf(file, "%s %lld %lld\n", marks.names[i], static_cast<long long>(marks.ticks[i]),
                     static_cast<long long>(frequency.QuadPart));
    if (file) std::fclose(file);
    ReleaseSRWLockExclusive(&marksLock);
}
