#pragma once

#include "device/hid_protocol.h"
#include "devsim/product.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace devsim {

// A mouse keeps four profile slots at PROFILE_TABLE_ADDR of its data flash: slot 0 is the
// working record, slots 1 to 3 the stored profiles. A slot is the model's tag, its 236-byte
// settings record, and a tail the program carries as it read it; the last word of the table
// (in slot 3's tail) is the owner id its boot loader reads.
inline constexpr std::size_t kProfileSlotSize = 512;
inline constexpr std::size_t kProfileSlotCount = 4;
inline constexpr std::size_t kMouseSettingsOffset = 4; // after the tag
inline constexpr std::size_t kMouseSettingsSize = 236;
inline constexpr std::size_t kProfileOwnerIdOffset = 2044;
static_assert(kProfileSlotSize * kProfileSlotCount == PROFILE_TABLE_SIZE);
static_assert(kMouseSettingsOffset + kMouseSettingsSize <= kProfileSlotSize);
static_assert(kProfileOwnerIdOffset + 4 == PROFILE_TABLE_SIZE);

// (vendor id << 16) | (product id + 1): a slot carrying another value was never written for
// this model.
std::uint32_t profileTag(UsbIds ids);

// The record a page puts in place of a slot that is not its model's.
std::array<std::uint8_t, kMouseSettingsSize> defaultMouseSettings();

// A new mouse's table: every slot tagged and holding the default record, the tails erased
// (the owner id is one of the id records, written with them).
std::vector<std::uint8_t> freshProfileTable(UsbIds ids);

} // namespace devsim
