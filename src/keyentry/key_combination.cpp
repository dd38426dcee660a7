/*
 * Converts key combinations between a fixed-size byte record, a mouse button's 8-byte function
 * record held as two DWORDs, raw keyboard input recorded key by key, and display text. It also
 * chooses how a combination is handed off and names the button panels.
 */
#include "keyentry/key_combination.h"

#include "keytables/key_names.h"
#include "platform/byte_order.h"

#include <algorithm>

namespace {

// The record is the used count at byte 0, the modifier bitmask at byte 1, then
// KEY_COMBINATION_MAX_KEYS usages, and the assert checks that these fill it exactly.
constexpr std::size_t kUsedCountOffset = 0;
constexpr std::size_t kModifierOffset = 1;
constexpr std::size_t kFirstUsageOffset = 2;
static_assert(kFirstUsageOffset + KEY_COMBINATION_MAX_KEYS == KEY_COMBINATION_SIZE);

// Bytes 0 and 1 of a mouse button's function record, and where its keys start.
constexpr std::size_t kEntrySize = 8;
constexpr BYTE kEntryCustom = 0x01;
constexpr BYTE kEntryKeyboardFunction = 1;
constexpr std::size_t kEntryKeysOffset = 2;
static_assert(kEntryKeysOffset + KEY_COMBINATION_KEY_BYTES == kEntrySize);

bool isModifierUsage(int usage) {
    return usage >= FIRST_MODIFIER_USAGE && usage <= LAST_MODIFIER_USAGE;
}

} // namespace

// KeyBytes (modifier plus usages) is copied in from byte 1, so encode and decode use the same
// layout.
std::array<BYTE, KEY_COMBINATION_SIZE> KeyCombination::encode() const {
    std::array<BYTE, KEY_COMBINATION_SIZE> bytes{};
    bytes[kUsedCountOffset] = usedCount;
    const auto keys = KeyBytes();
    std::copy(keys.begin(), keys.end(), bytes.begin() + kModifierOffset);
    return bytes;
}

KeyCombination KeyCombination::decode(std::span<const BYTE, KEY_COMBINATION_SIZE> bytes) {
    KeyCombination combination;
    combination.usedCount = bytes[kUsedCountOffset];
    combination.modifiers = bytes[kModifierOffset];
    std::copy_n(bytes.begin() + kFirstUsageOffset, KEY_COMBINATION_MAX_KEYS, combination.usages.begin());
    return combination;
}

std::array<BYTE, KEY_COMBINATION_KEY_BYTES> KeyCombination::KeyBytes() const {
    std::array<BYTE, KEY_COMBINATION_KEY_BYTES> keys{};
    keys[0] = modifiers;
    std::copy(usages.begin(), usages.end(), keys.begin() + 1);
    return keys;
}

// lo fills bytes 0 to 3 and hi fills bytes 4 to 7. Keys are read only when byte 0 has the custom
// bit and byte 1 is the keyboard function; otherwise the combination comes back empty. usedCount
// is not set here.
KeyCombination KeyCombinationOfEntry(DWORD lo, DWORD hi) {
    std::array<BYTE, kEntrySize> entry{};
    platform::putU32(entry, 0, lo);
    platform::putU32(entry, 4, hi);
    KeyCombination combination;
    if ((entry[0] & kEntryCustom) != 0 && entry[1] == kEntryKeyboardFunction) {
        combination.modifiers = entry[kEntryKeysOffset];
        std::copy_n(entry.begin() + kEntryKeysOffset + 1, KEY_COMBINATION_MAX_KEYS,
                    combination.usages.begin());
    }
    return combination;
}

void RecordRawKey(KeyCombination& combination, const RAWKEYBOARD& record) {
    // The keys are told apart by virtual key and make code alone, without the prefix flags.
    const auto code = static_cast<std::uint16_t>((record.VKey & 0xFF) | (record.MakeCode & 0xFF) << 8);
    const int usage = VkToHidUsage(code);
    // A modifier sets its bit on any message, key up included, and nothing here ever clears it.
    if (isModifierUsage(usage)) {
        combination.modifiers |= static_cast<BYTE>(1u << (usage - FIRST_MODIFIER_USAGE));
        return;
    }
    if (record.VKey == kRawFakeVirtualKey)
        return;
    // Key down only shows the key in the current slot, where the next key can overwrite it. Key up
    // or system key down writes it and moves to the next slot. For example, with count 1, key down
    // puts the usage in slot 0; its key up writes it again and the count becomes 2.
    const bool records = record.Message == WM_KEYUP || record.Message == WM_SYSKEYDOWN;
    const bool shows = record.Message == WM_KEYDOWN;
    // A count outside 1 to 5 leaves no free slot.
    const BYTE count = combination.usedCount;
    if ((!records && !shows) || count < KEY_COMBINATION_EMPTY_COUNT || count >= KEY_COMBINATION_FULL_COUNT)
        return;
    // Only the slots already kept are searched, so a key that is already recorded is ignored.
    const auto recorded = std::span(combination.usages).first(count - 1u);
    if (std::find(recorded.begin(), recorded.end(), static_cast<BYTE>(usage)) != recorded.end())
        return;
    combination.usages[count - 1u] = static_cast<BYTE>(usage);
    if (records)
        ++combination.usedCount;
}

const std::array<const char*, 8> ModifierKeyNames = {"LCTRL", "LSHIFT", "LALT", "LWIN",
                                                     "RCTRL", "RSHIFT", "RALT", "RWIN"};

// Modifiers come first in bit order, so mask 0x03 gives "LCTRL + LSHIFT". Nonzero usages follow by
// name. An empty combination gives empty text.
QString KeyCombinationText(const KeyCombination& combination) {
    const QString separator = QStringLiteral(" + ");
    QString text;
    const auto append = [&](const QString& name) {
        if (!text.isEmpty())
            text += separator;
        text += name;
    };
    for (std::size_t bit = 0; bit < ModifierKeyNames.size(); ++bit) {
        if ((combination.modifiers & (1u << bit)) != 0)
            append(QString::fromLatin1(ModifierKeyNames[bit]));
    }
    for (const BYTE usage : combination.usages) {
        if (usage != 0)
            append(GetKeyNameByUsage(usage));
    }
    return text;
}

// Text that is not empty always assigns keys. Empty text assigns keys only for the three Harvex
// owner kinds, and every other kind posts the default.
KeyCombinationHandOff HandOffOf(const QString& text, int ownerKind) {
    if (!text.isEmpty())
        return KeyCombinationHandOff::AssignKeys;
    switch (ownerKind) {
    case OWNER_KIND_HARVEX:
    case OWNER_KIND_HARVEXPRO:
    case OWNER_KIND_HARVEX3389:
        return KeyCombinationHandOff::AssignKeys;
    default:
        return KeyCombinationHandOff::PostDefault;
    }
}

// Indexes 0 to 8 name the panels, and any other index gives an empty string.
QString ButtonKeyboardPanelTitle(int buttonIndex) {
    static const char* const kTitles[] = {"Left Button", "Right Button", "Side 1", "Side 2",     "DPI UP",
                                          "DPI DOWN",    "SCROLL UP",    "SCROLL", "SCROLL DOWN"};
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(std::size(kTitles)))
        return {};
    return QString::fromLatin1(kTitles[buttonIndex]);
}
