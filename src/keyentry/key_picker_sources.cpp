/*
 * Keeps the key picker's two replaceable sources in function-local statics and falls back to the
 * keyboard layout language in use, or to RawKeyToHidUsage, whenever the stored function is empty,
 * so storing an empty function restores the default.
 */
#include "keyentry/key_picker_sources.h"

#include "keytables/key_names.h"
#include "platform/keyboard_layout.h"

#include <utility>

namespace {

// A function-local static, built on its first use rather than at program start.
KeyboardLayoutLanguageSource& layoutLanguageSource() {
    static KeyboardLayoutLanguageSource source;
    return source;
}

RawKeyUsageSource& rawKeyUsageSource() {
    static RawKeyUsageSource source;
    return source;
}

} // namespace

LANGID KeyPickerLayoutLanguage() {
    const KeyboardLayoutLanguageSource& source = layoutLanguageSource();
    return source ? source() : platform::activeKeyboardLayoutLangId();
}

void SetKeyPickerLayoutLanguageSource(KeyboardLayoutLanguageSource source) {
    layoutLanguageSource() = std::move(source);
}

int KeyPickerUsageOfRawKey(std::uint16_t vk, std::uint16_t makeCode, std::uint16_t rawFlags) {
    const RawKeyUsageSource& source = rawKeyUsageSource();
    return source ? source(vk, makeCode, rawFlags) : RawKeyToHidUsage(vk, makeCode, rawFlags);
}

void SetKeyPickerRawKeyUsageSource(RawKeyUsageSource source) {
    rawKeyUsageSource() = std::move(source);
}
