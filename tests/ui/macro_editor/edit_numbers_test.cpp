/*
 * Pins how the macro editor turns edit text into numbers: leading-number parsing with signs and
 * spaces, and the range that item delays are clamped to.
 */
#include "macros/ui/macro_edit_look.h"

#include <gtest/gtest.h>

namespace {

// Only a leading signed integer counts. Text with no digits, or a sign that is separated from its
// digits, reads as 0, and "1.000" stops at the dot. An overflowing string gives the fixed value
// shown.
TEST(MacroEditNumbers, EditTextReadsAsALeadingNumber) {
    struct Case {
        const char* text;
        long long value;
    };
    const Case cases[] = {
        {"", 0},      {"abc", 0},   {"  42", 42},     {"-5", -5}, {"+7", 7},
        {"12ab", 12}, {"1.000", 1}, {"70000", 70000}, {"- 3", 0}, {"99999999999999999999", 34359738368}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadEditNumber(QLatin1String(c.text)), c.value) << c.text;
}

// Below the range clamps up to 10, and above it clamps down to 4294967.
TEST(MacroEditNumbers, ItemDelaysStayInTheirRange) {
    EXPECT_EQ(ClampItemDelay(-1), 10);
    EXPECT_EQ(ClampItemDelay(250), 250);
    EXPECT_EQ(ClampItemDelay(5000000), 4294967);
}

} // namespace
