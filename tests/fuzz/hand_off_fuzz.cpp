// Arbitrary bytes as a hand-off payload, as a line for the atom, as the value of an old settings file
// and as a path for another program. Every input sits in a heap block of exactly its size, so a read
// past it is an AddressSanitizer finding; the checks hold each rule to a statement of it written
// differently here.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/hand_off.h"
#include "core/settings_format.h"
#include "core/text.h"

#define REQUIRE(condition)                                                                          \
    ((condition) ? (void)0                                                                          \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

namespace {

std::unique_ptr<char[]> exactCopy(const std::string& s, bool terminated) {
    std::unique_ptr<char[]> block(new char[s.size() + (terminated ? 1 : 0)]);
    std::memcpy(block.get(), s.data(), s.size());
    if (terminated) block[s.size()] = '\0';
    return block;
}

// The UTF-16 units of a text when every byte that starts no well-formed character is one unit.
std::size_t referenceUnits(const std::string& s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        const std::size_t n = decodeUtf8(s.data() + i, s.size() - i, cp);
        units += n == 0 ? 1 : (cp >= 0x10000 ? 2 : 1);
        i += n == 0 ? 1 : n;
    }
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool rightTag = in.ConsumeBool();
    const bool legacy = in.ConsumeBool();
    const uint64_t otherTag = in.ConsumeIntegral<uint64_t>();
    const std::string shortName = in.ConsumeRandomLengthString(300);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    // ---- the copy-data payload: exactly `bytes`, no terminator added ----
    {
        const uint64_t tag = rightTag ? kHandOffCopyDataTag : otherTag;
        const NarrowEncoding encoding = legacy ? NarrowEncoding::LegacyAnsi : NarrowEncoding::Utf8;
        auto payload = exactCopy(bytes, false);
        char line[kCommandLineSize];
        std::memset(line, 0x5A, sizeof line);
        const bool taken = takeHandOffPayload(tag, bytes.empty() ? nullptr : payload.get(), bytes.size(), encoding, line);
        const std::size_t firstZero = bytes.find('\0');
        const bool expected = tag == kHandOffCopyDataTag && !bytes.empty() && bytes.size() <= kCommandLineSize &&
                              firstZero == bytes.size() - 1 &&
                              (legacy || isValidUtf8(bytes.data(), bytes.size() - 1));
        REQUIRE(taken == expected);
        if (taken) REQUIRE(std::memcmp(line, bytes.data(), bytes.size()) == 0);
        else REQUIRE(line[0] == '\0');
    }

    // ---- the same bytes as a terminated line and a path ----
    const std::string text(bytes.c_str());  // up to the first zero byte
    auto terminated = exactCopy(text, true);
    REQUIRE(handOffFitsAtom(terminated.get()) == (text.size() <= kHandOffAtomBytes));
    const bool inLimit = text.size() < kPathSize && referenceUnits(text) <= kPathUnits;
    REQUIRE(isPathInLimit(terminated.get()) == inLimit);
    {
        char out[kPathSize];
        std::memset(out, 0x5A, sizeof out);
        REQUIRE(copyPathInLimit(out, terminated.get()) == inLimit);
        REQUIRE(inLimit ? text == out : out[0] == '\0');
    }
    {
        // A path for another program: ASCII as it is, else the short name when it is ASCII, else none.
        bool asked = false;
        char out[kPathSize];
        std::memset(out, 0x5A, sizeof out);
        const ForeignPath way = pathForAnotherProgram(terminated.get(), [&](const char* path, char (&s)[kPathSize]) {
            asked = true;
            REQUIRE(std::strcmp(path, text.c_str()) == 0);
            std::memset(s, 0x5A, kPathSize);  // an unterminated answer is terminated by the rule
            std::memcpy(s, shortName.data(), shortName.size() < kPathSize ? shortName.size() : kPathSize);
            if (shortName.size() < kPathSize) s[shortName.size()] = '\0';
            return legacy;
        }, out);
        const bool ascii = isPlainAscii(text.c_str());
        REQUIRE(asked == (inLimit && !text.empty() && !ascii));
        if (way == ForeignPath::AsIs) REQUIRE(ascii && inLimit && !text.empty() && text == out);
        if (way == ForeignPath::ShortName) REQUIRE(!ascii && legacy && isPlainAscii(out) && isPathInLimit(out) && out[0]);
        if (way == ForeignPath::Refused) REQUIRE(out[0] == '\0');
        if (way != ForeignPath::Refused) REQUIRE(strnlen(out, kPathSize) < kPathSize);
    }

    // ---- an old settings file's value: every byte one character of Windows-1252 here ----
    {
        const std::size_t room = text.size() * 3 + 1;
        std::vector<char> out(room, 0x5A);
        const int32_t n = narrowFromLegacyText(terminated.get(), text.size(), out.data(), room);
        REQUIRE(n >= 0 && static_cast<std::size_t>(n) <= room);
        REQUIRE(isValidUtf8(out.data(), static_cast<std::size_t>(n)));
        REQUIRE(utf16LengthOfUtf8(out.data(), static_cast<std::size_t>(n)) == text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            if (static_cast<unsigned char>(text[i]) < 0x80) REQUIRE(std::memchr(out.data(), text[i], n) != nullptr);
        if (n > 0) {
            // One byte short of what it needs: refused, never cut.
            std::vector<char> tight(static_cast<std::size_t>(n), 0x5A);
            REQUIRE(narrowFromLegacyText(terminated.get(), text.size(), tight.data(), tight.size() - 1) == -1);
        }
    }
    return 0;
}
