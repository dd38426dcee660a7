#pragma once

#include "platform/win_types.h"

#include <cstdint>
#include <functional>

// What the key picker asks of the system: the language of the keyboard layout in use (it
// chooses the ISO or ANSI picture and the Nordic or US captions) and the HID usage of the
// physical key behind a raw keyboard record. Each has a default and can be replaced, so the
// program wires its own sources in and tests script them. User-interface thread only.

using KeyboardLayoutLanguageSource = std::function<LANGID()>;
using RawKeyUsageSource =
    std::function<int(std::uint16_t vk, std::uint16_t makeCode, std::uint16_t rawFlags)>;

// By default the language of the keyboard layout in use.
LANGID KeyPickerLayoutLanguage();
// An empty source brings the default back.
void SetKeyPickerLayoutLanguageSource(KeyboardLayoutLanguageSource source);

// By default RawKeyToHidUsage; 0 for no key.
int KeyPickerUsageOfRawKey(std::uint16_t vk, std::uint16_t makeCode, std::uint16_t rawFlags);
void SetKeyPickerRawKeyUsageSource(RawKeyUsageSource source);
