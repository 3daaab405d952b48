// Reading the number of the one-number dialogs. Window-free.
#include <gtest/gtest.h>

#include "control/control_rules.h"

namespace {

// The entire string has to be digits, so one sign, space or letter makes the result 0, as does
// anything above 4294967295. A typed 0 and unreadable text therefore look the same to callers.
TEST(NumberText, UnsignedDecimalOrZero) {
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"25", 25}, {"0", 0}, {"007", 7}, {"4294967295", 4294967295u},
        {"4294967296", 0},   // more than 32 bits
        {"99999999999999999999999", 0},
        {"", 0}, {"-5", 0}, {"+5", 0}, {"12a", 0}, {"a12", 0}, {" 7", 0}, {"7 ", 0}, {"1.5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseUnsignedNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(parseUnsignedNumber(nullptr), 0u);
}

}  // namespace
