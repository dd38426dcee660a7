/*
 * Checks the table that maps function pop-up command IDs to remap targets and actions. It also
 * checks PopupCommandEntry, which builds a remap entry for one source key and one command. In the
 * whole table, a command has a target exactly when its action is Target. IDs past the sixth device
 * macro and the default, keyboard and disable commands store nothing.
 */
#include "keyboards/full_key_positions.h"
#include "keyboards/function_popup.h"

#include <gtest/gtest.h>

namespace {

// ORs each mask into its byte, so pairs on the same byte combine and their order does not matter.
// For example, {{11, 0x40}, {2, 0x01}} sets bit 0x40 of byte 11 and bit 0x01 of byte 2.
RemapTarget target(std::initializer_list<std::pair<int, BYTE>> bits) {
    RemapTarget t{};
    for (const auto& [byte, mask] : bits)
        t[static_cast<std::size_t>(byte)] |= mask;
    return t;
}

TEST(FunctionPopup, TargetsOfTheCommands) {
    struct Case {
        UINT commandId;
        std::optional<RemapTarget> target;
    };
    const Case cases[] = {
        {32825, target({{0, 0x04}})},             // LEFT
        {32826, target({{0, 0x10}})},             // RIGHT
        {32828, target({{0, 0x08}})},             // MIDDLE
        {32823, target({{16, 0x40}})},            // CALCULATOR
        {32779, target({{11, 0x40}, {2, 0x01}})}, // Web
        {32780, target({{11, 0x40}, {3, 0x01}})}, // Search
        {32781, target({{11, 0x40}, {4, 0x01}})}, // E-Mail
        {32783, target({{11, 0x40}, {6, 0x01}})}, // Media
        {32818, target({{11, 0x40}, {7, 0x01}})}, // VOLUME DOWN
        {32819, target({{11, 0x40}, {8, 0x01}})}, // MUTE
        {32817, target({{11, 0x40}, {9, 0x01}})}, // VOLUME UP
        {32848, target({{16, 0x80}})},            // MACRO STOP
        {32849, target({{16, 0x01}})},            // first device macro
        {32850, target({{16, 0x02}})},            // second device macro
        {32854, target({{16, 0x20}})},            // sixth device macro
        {32855, std::nullopt},                    // seventh: nothing to store
        {32878, std::nullopt},                    // thirtieth
        {ID_POPUP_DEFAULT, std::nullopt},
        {ID_POPUP_KEYBOARD, std::nullopt},
        {ID_POPUP_DISABLE, std::nullopt},
        {32879, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupCommandTarget(c.commandId), c.target) << c.commandId;
}

TEST(FunctionPopup, ActionsOfTheCommands) {
    struct Case {
        UINT commandId;
        std::optional<PopupAction> action;
    };
    const Case cases[] = {
        {ID_POPUP_DEFAULT, PopupAction::Default},
        {ID_POPUP_DISABLE, PopupAction::Default},
        {ID_POPUP_KEYBOARD, PopupAction::Keyboard},
        {32779, PopupAction::Target},
        {32854, PopupAction::Target},
        {32855, PopupAction::Nothing},
        {1, std::nullopt},
    };
    for (const Case& c : cases) {
        // A missing command must match a missing expected action; for example, ID 1 finds nothing.
        const auto command = FindPopupCommand(c.commandId);
        EXPECT_EQ(command.has_value(), c.action.has_value()) << c.commandId;
        if (command && c.action) {
            EXPECT_EQ(command->action, *c.action) << c.commandId;
        }
    }
    // Ties the two lookups together: PopupCommandTarget returns a value for a listed command only
    // when its action is Target.
    for (const FunctionPopupCommand& command : FunctionPopupCommands)
        EXPECT_EQ(PopupCommandTarget(command.commandId).has_value(), command.action == PopupAction::Target);
}

TEST(FunctionPopup, EntryOfAnXKey) {
    // Key index 18 outside the Fn layer gives a source bitmap with only byte 8 set, to 0x80. The
    // expected target lists the same pairs as the Web case in another order, which gives the same
    // bytes.
    const auto web = PopupCommandEntry(32779, 18, false);
    ASSERT_TRUE(web.has_value());
    SourceKeyBitmap x2{};
    x2[8] = 0x80;
    EXPECT_EQ(web->SourceKeys, x2);
    EXPECT_EQ(web->Target, target({{2, 0x01}, {11, 0x40}}));

    const auto fnStop = PopupCommandEntry(32848, 17, true);
    ASSERT_TRUE(fnStop.has_value());
    EXPECT_EQ(GetKeyIndex(fnStop->SourceKeys), 17);
    EXPECT_TRUE(fnStop->IsFnLayer());

    // Index 64 is refused as not an X key, and a command without a target yields no entry even for
    // a valid key.
    EXPECT_FALSE(PopupCommandEntry(32779, 64, false).has_value()); // not an X key
    EXPECT_FALSE(PopupCommandEntry(ID_POPUP_DEFAULT, 17, false).has_value());
}

} // namespace
