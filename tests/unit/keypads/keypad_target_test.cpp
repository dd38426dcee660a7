/*
 * Maps keypad context-menu command ids to an action and the target bits it stores, per keypad
 * kind. It also checks how targets encode and decode macros, functions and picker keys. A function
 * target sets the flag 0x40 in byte 11 plus one bit for the function. Macros take bits from byte
 * 16 on, and a kind accepts only as many as its model's storableMacros. The bits helper builds
 * expected targets from byte and mask pairs.
 */
#include "keypads/keypad_menu_commands.h"
#include "keypads/keypad_target.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One bit to set: the byte index in the target and its mask.
struct Bit {
    std::size_t byte;
    BYTE mask;
};

// ORs every listed bit into an all-zero target, so two bits may share a byte.
KeypadTarget bits(std::initializer_list<Bit> set) {
    KeypadTarget target{};
    for (const Bit& bit : set)
        target[bit.byte] = static_cast<BYTE>(target[bit.byte] | bit.mask);
    return target;
}

struct CommandCase {
    const char* name;
    KeypadKind kind;
    UINT command;
    KeypadMenuAction action;
    KeypadTarget target;
};

class KeypadMenuCommands : public ::testing::TestWithParam<CommandCase> {};

// Each case gives the command id as the menu sends it. None with an empty target means the kind
// stores nothing for that command.
TEST_P(KeypadMenuCommands, ActionAndStoredBits) {
    const CommandCase& c = GetParam();
    const KeypadMenuCommand command = keypadMenuCommand(c.kind, c.command);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.target, c.target);
}

constexpr auto Ble = KeypadKind::BleNumPad;
constexpr auto Num = KeypadKind::NumPad;
constexpr auto Store = KeypadMenuAction::StoreTarget;
constexpr auto None = KeypadMenuAction::None;

// NumPad macro n, counting from 0, lands at byte 16 + n / 8 with mask 1 << n % 8. The 23rd macro
// (n = 22) gives byte 18, mask 0x40, and 0x80 in byte 18 is the macro stop, so a 24th stores
// nothing. The BLE NumPad holds six macros in byte 16 bits 0 to 5, with 0x40 as the calculator and
// 0x80 as the stop. ChangeLayer, at byte 10 0x01 under the flag, exists only on the NumPad.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadMenuCommands,
    ::testing::Values(CommandCase{"Default", Ble, 32814, KeypadMenuAction::RemoveRecord, {}},
                      CommandCase{"DisableIsDefault", Num, 32844, KeypadMenuAction::RemoveRecord, {}},
                      CommandCase{"Keyboard", Ble, 32815, KeypadMenuAction::PickKeys, {}},
                      CommandCase{"ChangeLayer", Num, 32795, KeypadMenuAction::StoreInLayers,
                                  bits({{11, 0x40}, {10, 0x01}})},
                      CommandCase{"ChangeLayerNotOnBle", Ble, 32795, None, {}},
                      CommandCase{"Left", Ble, 32825, Store, bits({{0, 0x04}})},
                      CommandCase{"Right", Num, 32826, Store, bits({{0, 0x10}})},
                      CommandCase{"Middle", Ble, 32828, Store, bits({{0, 0x08}})},
                      CommandCase{"Web", Ble, 32779, Store, bits({{11, 0x40}, {2, 0x01}})},
                      CommandCase{"Search", Num, 32780, Store, bits({{11, 0x40}, {3, 0x01}})},
                      CommandCase{"EMail", Ble, 32781, Store, bits({{11, 0x40}, {4, 0x01}})},
                      CommandCase{"Pause", Num, 32822, Store, bits({{11, 0x40}, {5, 0x01}})},
                      CommandCase{"PauseNotOnBle", Ble, 32822, None, {}},
                      CommandCase{"Media", Ble, 32783, Store, bits({{11, 0x40}, {6, 0x01}})},
                      CommandCase{"VolumeDown", Num, 32818, Store, bits({{11, 0x40}, {7, 0x01}})},
                      CommandCase{"Mute", Ble, 32819, Store, bits({{11, 0x40}, {8, 0x01}})},
                      CommandCase{"VolumeUp", Num, 32817, Store, bits({{11, 0x40}, {9, 0x01}})},
                      CommandCase{"CalculatorBle", Ble, 32823, Store, bits({{16, 0x40}})},
                      CommandCase{"CalculatorNumPad", Num, 32823, Store, bits({{1, 0x02}})},
                      CommandCase{"MacroStopBle", Ble, 32848, Store, bits({{16, 0x80}})},
                      CommandCase{"MacroStopNumPad", Num, 32848, Store, bits({{18, 0x80}})},
                      CommandCase{"FirstMacroBle", Ble, 32849, Store, bits({{16, 0x01}})},
                      CommandCase{"SixthMacroBle", Ble, 32854, Store, bits({{16, 0x20}})},
                      CommandCase{"SeventhMacroBleStoresNothing", Ble, 32855, None, {}},
                      CommandCase{"SeventhMacroNumPad", Num, 32855, Store, bits({{16, 0x40}})},
                      CommandCase{"EighthMacroNumPad", Num, 32856, Store, bits({{16, 0x80}})},
                      CommandCase{"NinthMacroNumPad", Num, 32857, Store, bits({{17, 0x01}})},
                      CommandCase{"TwentyThirdMacroNumPad", Num, 32871, Store, bits({{18, 0x40}})},
                      CommandCase{"TwentyFourthMacroNumPadStoresNothing", Num, 32872, None, {}},
                      CommandCase{"ThirtiethMacroNumPadStoresNothing", Num, 32878, None, {}},
                      CommandCase{"UnknownCommand", Num, 32879, None, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// For every macro a kind can store, the target reads back as that macro alone and never as the
// macro stop. From storableMacros on, macroTarget returns no value.
TEST(KeypadTarget, EveryStorableMacroReadsBackAsItself) {
    for (KeypadKind kind : {Ble, Num}) {
        for (std::size_t macro = 0; macro < 30; ++macro) {
            const std::optional<KeypadTarget> target = macroTarget(kind, macro);
            ASSERT_EQ(target.has_value(), macro < keypadModel(kind).storableMacros) << macro;
            if (!target)
                continue;
            for (std::size_t other = 0; other < 30; ++other)
                EXPECT_EQ(hasMacro(*target, kind, other), other == macro) << macro << " " << other;
            EXPECT_FALSE(hasMacroStop(*target, kind));
        }
    }
}

// Function bits count only under the flag 0x40 in byte 11; without the flag, the same bits read as
// no function. Byte 10 0x01 is ChangeLayer, which only the NumPad reports.
TEST(KeypadTarget, FunctionsReadUnderTheFlagOnly) {
    const KeypadTarget webAndMute = bits({{11, 0x40}, {2, 0x01}, {8, 0x01}, {10, 0x01}});
    EXPECT_EQ(functionsOf(webAndMute, Ble), (std::vector{KeypadFunction::Web, KeypadFunction::Mute}));
    EXPECT_EQ(functionsOf(webAndMute, Num),
              (std::vector{KeypadFunction::Web, KeypadFunction::Mute, KeypadFunction::ChangeLayer}));
    EXPECT_TRUE(functionsOf(bits({{2, 0x01}, {8, 0x01}}), Num).empty());
}

// Target byte 16 takes the picker's value while bytes 17 and 18 stay zero, and pickerKeysOf gives
// back the picker keys whole.
TEST(KeypadTarget, PickerKeysPassThrough) {
    RemapTarget keys{};
    keys.fill(0x5A);
    const KeypadTarget target = keypadTargetOf(keys);
    EXPECT_EQ(target[16], 0x5A);
    EXPECT_EQ(target[17], 0);
    EXPECT_EQ(target[18], 0);
    EXPECT_EQ(pickerKeysOf(target), keys);
}

} // namespace
