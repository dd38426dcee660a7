#pragma once

#include "device/block_transfer.h"
#include "device/hid_protocol.h"
#include "platform/result.h"

#include <optional>
#include <span>

// The id blocks that a device keeps in its data flash and that are read through its boot
// loader, to learn which application the waiting boot loader belongs to.

// The owner id at offset of block: u16 product id there, u16 vendor id after it. Nothing
// when the block is too short to hold it.
std::optional<DeviceId> ownerIdAt(std::span<const BYTE> block, std::size_t offset);

// Whether the block names owner: in a 512-byte block either copy, at the start or at 508; in
// a larger one the copy at 2044 (the profile table's last word) when it names a device of the
// family, else the one at the start. A block too short for a copy is not matched by it.
bool idBlockNames(std::span<const BYTE> block, DeviceId owner);

// Where an id block is read from: which boot loader, at which address, how long.
struct IdBlockSource {
    DeviceId bootLoader = 0;
    DWORD address = 0;
    DWORD size = 0;
};

inline constexpr IdBlockSource ID_BLOCK_SOURCE{makeDeviceId(BOOT_VID, BOOT_PID), ID_BLOCK_ADDR,
                                               ID_BLOCK_SIZE};
// The same 4096 bytes through the Nano100 boot loader (the BLE NumPad's).
inline constexpr IdBlockSource NANO_ID_BLOCK_4K_SOURCE{makeDeviceId(BOOT_VID, BOOT_PID_NANO), ID_BLOCK_ADDR,
                                                       ID_BLOCK_SIZE};
inline constexpr IdBlockSource NANO_ID_BLOCK_SOURCE{makeDeviceId(BOOT_VID, BOOT_PID_NANO), NANO_ID_BLOCK_ADDR,
                                                    NANO_ID_BLOCK_SIZE};
inline constexpr IdBlockSource ALT_ID_BLOCK_SOURCE{makeDeviceId(BOOT_VID_ALT, BOOT_PID), ALT_ID_BLOCK_ADDR,
                                                   ALT_ID_BLOCK_SIZE};

// Reads the block from its boot loader with the block routine; out must be source.size
// bytes long and is written only when the whole block arrived.
BlockResult ReadIdBlockFrom(const IdBlockSource& source, std::span<BYTE> out,
                            const BlockOptions& options = {});

// An owner word of erased flash: a write of the block that was cut before its end.
inline constexpr DeviceId OWNER_ID_ERASED = 0xFFFFFFFF;

// The owner a boot loader goes by when only the owner word counts: the word, or where it is
// erased the kept owner (of the last whole read); nothing when neither names one.
std::optional<DeviceId> ownerWordOrKept(DeviceId ownerWord, std::optional<DeviceId> keptOwner);

// Which copies of the owner id in an id block decide.
enum class OwnerRule {
    AnyCopy,   // idBlockNames: the copies a block of its size keeps (keyboards, keypads)
    OwnerWord, // only the word at the block's end (508, or 2044 of a mouse's profile table)
};
struct BootLoaderOwner {
    BootLoaderOwner(DeviceId owner, OwnerRule ownerRule = OwnerRule::AnyCopy,
                    std::optional<DeviceId> kept = std::nullopt)
        : id(owner), rule(ownerRule), keptOwner(kept) {}

    DeviceId id = 0;
    OwnerRule rule = OwnerRule::AnyCopy;
    // OwnerRule::OwnerWord: the owner of the window's last whole read, for an erased word.
    std::optional<DeviceId> keptOwner;
};
// Whether block names owner under its rule.
bool idBlockOwnedBy(std::span<const BYTE> block, const BootLoaderOwner& owner);

// Whether the device waiting in a boot loader is the owner asked about (true) or another
// device (false); a failure when its id block cannot be read, with the words for the user and
// the transfer's report: an unreadable block says nothing about whose boot loader it is.
using BootLoaderOwnerAnswer = Result<bool, BlockResult>;

// The one boot-loader owner check: reads source's id block through the block routine and
// tells whether the device waiting in that boot loader is owner.id. Runs on a worker.
BootLoaderOwnerAnswer CheckBootLoaderOwner(const IdBlockSource& source, const BootLoaderOwner& owner,
                                           const BlockOptions& options = {});
