/*
 * Tests scanCodeForVirtualKey against a table of virtual keys and the scan codes their keys send.
 */
#include "platform/key_translation.h"
#include "platform/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

struct ScanCase {
    unsigned virtualKey;
    std::uint16_t scanCode;
};

class VirtualKeyScanCode : public testing::TestWithParam<ScanCase> {};

TEST_P(VirtualKeyScanCode, IsThatOfTheKeySendingIt) {
    EXPECT_EQ(scanCodeForVirtualKey(GetParam().virtualKey), GetParam().scanCode);
}

// Extended keys carry an 0xE0 prefix, as right Control gives 0xE01D, and Pause gives 0xE11D.
// VK_SHIFT gives the left key's 0x2A, and 0xFF and 0x10D, which have no code, give 0.
INSTANTIATE_TEST_SUITE_P(
    Table, VirtualKeyScanCode,
    testing::Values(ScanCase{VK_RETURN, 0x1C}, ScanCase{VK_MENU, 0x38}, ScanCase{VK_CONTROL, 0x1D},
                    ScanCase{VK_SHIFT, 0x2A}, ScanCase{VK_RSHIFT, 0x36}, ScanCase{VK_RCONTROL, 0xE01D},
                    ScanCase{VK_RMENU, 0xE038}, ScanCase{VK_HOME, 0xE047}, ScanCase{VK_NUMPAD7, 0x47},
                    ScanCase{VK_CLEAR, 0x4C}, ScanCase{VK_DIVIDE, 0xE035}, ScanCase{VK_PAUSE, 0xE11D},
                    ScanCase{'A', 0x1E}, ScanCase{VK_OEM_102, 0x56}, ScanCase{0xFF, 0}, ScanCase{0x10D, 0}));

} // namespace
