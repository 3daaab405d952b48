#include "core/hand_off.h"

#include <cstring>

bool handOffFitsAtom(const char* line) { return !line || strnlen(line, kHandOffAtomBytes + 1) <= kHandOffAtomBytes; }

bool takeHandOffPayload(uint64_t tag, const void* data, std::size_t size, NarrowEncoding encoding,
                        char (&line)[kCommandLineSize]) {
    line[0] = '\0';
    if (tag != kHandOffCopyDataTag || !data || size == 0 || size > kCommandLineSize) return false;
    const char* bytes = static_cast<const char*>(data);
    // The terminator ends the payload and nothing ends before it: no part of the line is lost.
    if (bytes[size - 1] != '\0' || std::memchr(bytes, '\0', size - 1) != nullptr) return false;
    if (encoding == NarrowEncoding::Utf8 && !isValidUtf8(bytes, size - 1)) return false;
    std::memcpy(line, bytes, size);
    return true;
}
