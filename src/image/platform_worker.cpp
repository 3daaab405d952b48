/*
 * Does the arithmetic and checking of the worker protocol on plain values, with no system calls
 * and no shared state. Sizing and answer checking both count four bytes a pixel against a limit,
 * so an extent from the first passes the second's limit test when both get the same limit. Refusal
 * comes back as an empty size or false.
 */
#include "image/platform_worker.h"

#include <cmath>
#include <cstring>

PlatformSize platformOutputSize(int32_t naturalWidth, int32_t naturalHeight, int32_t targetWidth,
                                int32_t targetHeight, uint64_t limit) {
    PlatformSize s;
    if (naturalWidth <= 0 || naturalHeight <= 0) return s;
    if (targetWidth > 0 && targetHeight > 0) {
        s.width = targetWidth;
        s.height = targetHeight;
    } else {
        s.width = naturalWidth;
        s.height = naturalHeight;
    }
    const uint64_t bytes = uint64_t(s.width) * uint64_t(s.height) * 4u;
    if (bytes > limit) {
        // One factor for both sides keeps the picture's proportions.
        const double factor = std::sqrt(double(limit) / double(bytes));
        s.width = int32_t(std::floor(s.width * factor));
        s.height = int32_t(std::floor(s.height * factor));
        if (s.width < 1) s.width = 1;
        if (s.height < 1) s.height = 1;
        // Raising a side to 1 can break the limit again: 1000 x 1 with a limit of 400 scales to
        // 316 x 1, 1264 bytes, and is trimmed here to 100 x 1.
        while (uint64_t(s.width) * uint64_t(s.height) * 4u > limit && (s.width > 1 || s.height > 1)) {
            if (s.width >= s.height && s.width > 1) --s.width;
            else --s.height;
        }
        // Reached only at 1 x 1 with a limit under 4 bytes.
        if (uint64_t(s.width) * uint64_t(s.height) * 4u > limit) return PlatformSize{};
    }
    return s;
}

bool platformAnswerSound(const PlatformJobBlock& block, uint32_t sequence, uint64_t limit) {
    if (block.magic != kPlatformJobMagic || block.answeredSequence != sequence) return false;
    switch (PlatformStatus(block.status)) {
    case PlatformStatus::Ok: break;
    case PlatformStatus::Failed:
    case PlatformStatus::TooLarge:
    case PlatformStatus::OutOfMemory:
    // True means believable, not decoded: the caller must still read the status.
    case PlatformStatus::BadJob: return true;
    default: return false;
    }
    if (block.fullWidth <= 0 || block.fullHeight <= 0) return false;
    if (block.probeOnly) return true;
    if (block.width <= 0 || block.height <= 0) return false;
    // Both sides are positive here, so even the largest product stays below 2^64.
    const uint64_t bytes = uint64_t(block.width) * uint64_t(block.height) * 4u;
    return bytes <= limit && bytes == block.outputBytes && block.outputHandle != 0;
}

bool parsePlatformWorkerArguments(const char* line, uint64_t (&handles)[4]) {
    if (!line) return false;
    while (*line == ' ' || *line == '\t') ++line;
    const size_t length = std::strlen(kPlatformWorkerArgument);
    if (std::strncmp(line, kPlatformWorkerArgument, length) != 0) return false;
    const char* p = line + length;
    for (uint64_t& handle : handles) {
        if (*p != ' ') return false;
        while (*p == ' ') ++p;
        if (*p < '0' || *p > '9') return false;
        uint64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            // Keeps value * 10 + 9 within 64 bits.
            if (value > (UINT64_MAX - 9) / 10) return false;
            value = value * 10 + uint64_t(*p - '0');
            ++p;
        }
        if (value == 0) return false;
        // Earlier entries stay written when a later number fails, so use the array only after
        // true.
        handle = value;
    }
    while (*p == ' ') ++p;
    return *p == '\0';
}
