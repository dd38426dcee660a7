/*
 * Builds and reads keypad targets, the byte arrays that say what a remapped key does. Each special
 * action is a Bit, made of a byte index and a mask, chosen by keypad kind. The builders set that
 * single bit in an otherwise zero target, and the readers test it. A target made by
 * calculatorTarget or macroStopTarget therefore reads back true from hasCalculator or hasMacroStop
 * for the same kind.
 */
#include "keypads/keypad_target.h"

#include <algorithm>

namespace {

constexpr std::size_t kNumPadCalculatorByte = 1;
constexpr BYTE kNumPadCalculatorMask = 0x02;
constexpr BYTE kBleCalculatorMask = 0x40;
constexpr BYTE kMacroStopMask = 0x80;
constexpr std::size_t kNumPadMacroStopByte = 18;

struct Bit {
    std::size_t byte;
    BYTE mask;
};

// The NumPad keeps the calculator in byte 1 under 0x02. The BLE NumPad keeps it in the macro byte,
// 16, under 0x40.
Bit calculatorBit(KeypadKind kind) {
    if (kind == KeypadKind::NumPad)
        return {kNumPadCalculatorByte, kNumPadCalculatorMask};
    return {KEYPAD_MACRO_BYTE, kBleCalculatorMask};
}

Bit macroStopBit(KeypadKind kind) {
    if (kind == KeypadKind::NumPad)
        return {kNumPadMacroStopByte, kMacroStopMask};
    return {KEYPAD_MACRO_BYTE, kMacroStopMask};
}

// Macro n is bit n of the macro field counted from byte 16. For example, macro 10 is byte 17, mask
// 0x04.
Bit macroBit(std::size_t macroIndex) {
    return {KEYPAD_MACRO_BYTE + macroIndex / 8, static_cast<BYTE>(1u << (macroIndex % 8))};
}

KeypadTarget withBit(Bit bit) {
    KeypadTarget target{};
    target[bit.byte] = bit.mask;
    return target;
}

bool isSet(const KeypadTarget& target, Bit bit) {
    return (target[bit.byte] & bit.mask) != 0;
}

} // namespace

KeypadTarget keypadTargetOf(const RemapTarget& keys) {
    KeypadTarget target{};
    std::copy(keys.begin(), keys.end(), target.begin());
    return target;
}

RemapTarget pickerKeysOf(const KeypadTarget& target) {
    RemapTarget keys{};
    // Only the picker's bytes are taken. The NumPad's bytes 17 and 18, which hold macro and MACRO
    // STOP bits, are dropped.
    std::copy_n(target.begin(), keys.size(), keys.begin());
    return keys;
}

KeypadTarget functionTarget(KeypadFunction function) {
    KeypadTarget target{};
    // Both the flag and the function's own byte are set, because the enum value is the byte index.
    // For example, Mute sets byte 11 to 0x40 and byte 8 to 0x01.
    target[KEYPAD_FUNCTION_FLAG_BYTE] = KEYPAD_FUNCTION_FLAG;
    target[static_cast<std::size_t>(function)] = KEYPAD_FUNCTION_BIT;
    return target;
}

KeypadTarget mouseButtonTarget(BYTE mask) {
    return withBit({0, mask});
}

KeypadTarget calculatorTarget(KeypadKind kind) {
    return withBit(calculatorBit(kind));
}

KeypadTarget macroStopTarget(KeypadKind kind) {
    return withBit(macroStopBit(kind));
}

std::optional<KeypadTarget> macroTarget(KeypadKind kind, std::size_t macroIndex) {
    // An index at or past the model's storableMacros gets no target, so no builder sets a bit
    // beyond what the keypad stores.
    if (macroIndex >= keypadModel(kind).storableMacros)
        return std::nullopt;
    return withBit(macroBit(macroIndex));
}

bool hasFunctionFlag(const KeypadTarget& target) {
    return (target[KEYPAD_FUNCTION_FLAG_BYTE] & KEYPAD_FUNCTION_FLAG) != 0;
}

std::vector<KeypadFunction> functionsOf(const KeypadTarget& target, KeypadKind kind) {
    std::vector<KeypadFunction> functions;
    if (!hasFunctionFlag(target))
        return functions;
    // The scan covers bytes 2 through 9 on the BLE NumPad and bytes 2 through 10 on the NumPad, so
    // ChangeLayer is never reported for the BLE NumPad.
    const auto last = kind == KeypadKind::NumPad ? KeypadFunction::ChangeLayer : KeypadFunction::VolumeUp;
    for (auto byte = static_cast<std::size_t>(KeypadFunction::Web); byte <= static_cast<std::size_t>(last);
         ++byte) {
        if ((target[byte] & KEYPAD_FUNCTION_BIT) != 0)
            functions.push_back(static_cast<KeypadFunction>(byte));
    }
    return functions;
}

bool hasCalculator(const KeypadTarget& target, KeypadKind kind) {
    return isSet(target, calculatorBit(kind));
}

bool hasMacroStop(const KeypadTarget& target, KeypadKind kind) {
    return isSet(target, macroStopBit(kind));
}

bool hasMacro(const KeypadTarget& target, KeypadKind kind, std::size_t macroIndex) {
    // This limit is readableMacroBits, not storableMacros, so a target read from the device may
    // show a macro bit that macroTarget would not produce.
    if (macroIndex >= keypadModel(kind).readableMacroBits)
        return false;
    return isSet(target, macroBit(macroIndex));
}
