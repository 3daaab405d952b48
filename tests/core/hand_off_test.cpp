// The hand-off's rules as its bytes travel: which lines go as an atom, and the checks a copy-data
// payload passes before its command line is used. Window-free: these run in the native build too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/hand_off.h"

namespace {

// Measures lines in bytes against the atom limit, then hands takeHandOffPayload good and malformed
// buffers directly, with nothing sent between processes. payloadOf builds the buffers, and their
// size counts the terminator. An accepted payload ends up whole in a buffer of kCommandLineSize,
// while a refused one leaves an empty string there.
TEST(HandOffAtom, LinesOfUpTo255BytesGoAsAnAtom) {
    std::string cjk;
    for (int i = 0; i < 85; ++i) cjk += "写";  // 255 bytes
    struct Case {
        std::string line;
        bool atom;
    };
    const Case cases[] = {
        {"", true},
        {"-slide C:\\pics", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {cjk, true},
        {cjk + "a", false},  // 86 characters, but 256 bytes: what the narrow calls give back is cut
    };
    for (const Case& c : cases) EXPECT_EQ(handOffFitsAtom(c.line.c_str()), c.atom) << c.line.size();
    // A null line counts as an empty one, which fits.
    EXPECT_TRUE(handOffFitsAtom(nullptr));
}

// A payload as a sender lays it out: the bytes of the line and its terminator.
std::vector<char> payloadOf(const std::string& line) {
    std::vector<char> bytes(line.begin(), line.end());
    bytes.push_back('\0');
    return bytes;
}

TEST(HandOffPayload, AWholeTerminatedLineUnderItsTagIsTaken) {
    std::string path = "C:\\";
    for (int i = 0; i < 199; ++i) path += "写";  // 600 bytes in all
    // The path is 3 + 199 * 3 = 600 bytes. Its first 591 are the drive and 196 whole characters,
    // so the cut splits none of them, and the 9 bytes of "-noslide " bring the line back to 600.
    const std::string line = "-noslide " + path.substr(0, 591);
    ASSERT_EQ(line.size(), 600u);
    ASSERT_TRUE(isValidUtf8(line.c_str()));
    const std::vector<char> bytes = payloadOf(line);
    char out[kCommandLineSize];
    ASSERT_TRUE(takeHandOffPayload(kHandOffCopyDataTag, bytes.data(), bytes.size(), NarrowEncoding::Utf8, out));
    EXPECT_EQ(std::string(out), line);

    // With its terminator this fills the output buffer to the last byte.
    const std::string longest(kCommandLineSize - 1, 'x');
    const std::vector<char> most = payloadOf(longest);
    ASSERT_TRUE(takeHandOffPayload(kHandOffCopyDataTag, most.data(), most.size(), NarrowEncoding::Utf8, out));
    EXPECT_EQ(std::string(out), longest);
    // An empty line is still a payload of one byte, its terminator. A size of 0 is a different
    // case and is refused below.
    const std::vector<char> empty = payloadOf("");
    ASSERT_TRUE(takeHandOffPayload(kHandOffCopyDataTag, empty.data(), empty.size(), NarrowEncoding::Utf8, out));
    EXPECT_STREQ(out, "");
}

TEST(HandOffPayload, AnythingElseIsRefusedAndLeavesNothing) {
    const std::vector<char> good = payloadOf("C:\\Fotos\\café.bmp");
    // In UTF-8 the byte E9 opens a sequence of three bytes, but the terminator follows at once, so
    // this is valid only in a legacy code page.
    const std::vector<char> latin1 = payloadOf("C:\\Fotos\\Caf\xE9");
    // One byte more than the output buffer holds, once the terminator is counted.
    const std::vector<char> tooLong = payloadOf(std::string(kCommandLineSize, 'x'));
    const std::vector<char> inner = {'a', '\0', 'b', '\0'};
    const std::vector<char> unterminated = {'a', 'b', 'c'};
    // The data pointers lead into the vectors above, which must not change while the table is in
    // use.
    struct Case {
        uint64_t tag;
        const char* data;
        std::size_t size;
        NarrowEncoding encoding;
        bool taken;
        const char* what;
    };
    const Case cases[] = {
        {kHandOffCopyDataTag, good.data(), good.size(), NarrowEncoding::Utf8, true, "the good one"},
        {kHandOffCopyDataTag + 1, good.data(), good.size(), NarrowEncoding::Utf8, false, "another tag"},
        {uint64_t(kHandOffCopyDataTag) | (uint64_t(1) << 32), good.data(), good.size(), NarrowEncoding::Utf8, false,
         "the tag in the low half only"},
        {0, good.data(), good.size(), NarrowEncoding::Utf8, false, "no tag"},
        {kHandOffCopyDataTag, nullptr, good.size(), NarrowEncoding::Utf8, false, "no data"},
        {kHandOffCopyDataTag, good.data(), 0, NarrowEncoding::Utf8, false, "no bytes"},
        {kHandOffCopyDataTag, good.data(), good.size() - 1, NarrowEncoding::Utf8, false, "without its terminator"},
        {kHandOffCopyDataTag, unterminated.data(), unterminated.size(), NarrowEncoding::Utf8, false, "unterminated"},
        {kHandOffCopyDataTag, inner.data(), inner.size(), NarrowEncoding::Utf8, false, "a terminator inside"},
        {kHandOffCopyDataTag, tooLong.data(), tooLong.size(), NarrowEncoding::Utf8, false, "longer than a line"},
        {kHandOffCopyDataTag, latin1.data(), latin1.size(), NarrowEncoding::Utf8, false, "not UTF-8"},
        {kHandOffCopyDataTag, latin1.data(), latin1.size(), NarrowEncoding::LegacyAnsi, true,
         "a legacy code page's bytes where that is the code page"},
    };
    for (const Case& c : cases) {
        char out[kCommandLineSize];
        // Filled with a nonzero byte so that the empty string after a refusal must have been
        // written by the call itself.
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(takeHandOffPayload(c.tag, c.data, c.size, c.encoding, out), c.taken) << c.what;
        // The size includes the terminator, so this also proves that the copy is terminated. The
        // row with null data is never compared, as it is not taken.
        if (c.taken) EXPECT_EQ(std::memcmp(out, c.data, c.size), 0) << c.what;
        else EXPECT_EQ(out[0], '\0') << c.what;
    }
}

}  // namespace
