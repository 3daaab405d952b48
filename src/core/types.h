// Plain value types and the bounded text helpers shared by window-free code.
// Nothing here includes <windows.h>: the Win32 side converts at its edge.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The transition kinds the painter knows and the settings file holds a flag for each.
constexpr int kTransitionKinds = 15;

// A path the platform opens holds at most 259 UTF-16 units. In the narrow text of the UTF-8 code
// page each unit takes at most 3 bytes (a 4-byte character is two units), so every path buffer holds
// 259 x 3 bytes and the terminator. The unit limit itself is checked where a path is taken in
// (core/text.h, isPathInLimit); a byte that does not fit is never the limit that cuts a path.
constexpr std::size_t kPathUnits = 259;
constexpr std::size_t kPathSize = kPathUnits * 3 + 1;
// The command line a start keeps and hands over: options and one path, quoted or not, with room
// to spare for many options before it.
constexpr std::size_t kCommandLineSize = 4096;

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

struct Point {
    int32_t x = 0, y = 0;
};

// A FILETIME: 100 ns intervals since 1601-01-01 UTC, as two 32-bit halves.
struct FileTime {
    uint32_t low = 0, high = 0;
    uint64_t value() const { return (uint64_t(high) << 32) | low; }
    static FileTime fromValue(uint64_t v) { return FileTime{uint32_t(v), uint32_t(v >> 32)}; }
};

// Copies at most capacity-1 bytes of src and always terminates; what does not fit is cut.
// Returns true when the whole of src fitted.
inline bool copyText(char* dst, std::size_t capacity, const char* src) {
    if (capacity == 0) return false;
    if (!src) src = "";
    std::size_t n = std::strlen(src);
    bool fits = n < capacity;
    if (!fits) n = capacity - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return fits;
}

template <std::size_t N>
inline bool copyText(char (&dst)[N], const char* src) {
    return copyText(dst, N, src);
}

// Appends src to the text already in dst, bounded the same way.
inline bool appendText(char* dst, std::size_t capacity, const char* src) {
    std::size_t used = strnlen(dst, capacity);
    if (used >= capacity) return false;
    return copyText(dst + used, capacity - used, src);
}

template <std::size_t N>
inline bool appendText(char (&dst)[N], const char* src) {
    return appendText(dst, N, src);
}

// Turns an on/off setting (0 or 1) over.
inline void toggleFlag(uint8_t& flag) { flag = flag ? 0 : 1; }
