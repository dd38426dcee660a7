/*
 * Decides which device a waiting boot loader belongs to by reading an id block from the loader's
 * data flash and matching the owner ids stored in it. CheckBootLoaderOwner reads the block through
 * ReadIdBlockFrom, which rejects a buffer of the wrong size before any transfer. It then hands the
 * bytes to idBlockOwnedBy, which applies either the copy rule of idBlockNames or the single owner
 * word. Under the owner-word rule, an erased word falls back to the kept owner through
 * ownerWordOrKept.
 */
#include "device/id_block.h"

#include "device/firmware_step.h"
#include "platform/byte_order.h"

#include <vector>

std::optional<DeviceId> ownerIdAt(std::span<const BYTE> block, std::size_t offset) {
    // The subtraction comes after the offset check, so offset + OWNER_ID_SIZE is never computed
    // and cannot wrap around. An offset past the end, or fewer than OWNER_ID_SIZE bytes after it,
    // gives nothing.
    if (offset > block.size() || block.size() - offset < OWNER_ID_SIZE)
        return std::nullopt;
    // The product id is the word at offset and the vendor id the word two bytes on; makeDeviceId
    // takes the vendor id first.
    return makeDeviceId(platform::getU16(block, offset + 2), platform::getU16(block, offset));
}

bool idBlockNames(std::span<const BYTE> block, DeviceId owner) {
    const std::optional<DeviceId> head = ownerIdAt(block, OWNER_ID_HEAD_OFFSET);
    if (block.size() <= NANO_ID_BLOCK_SIZE)
        return head == owner || ownerIdAt(block, OWNER_ID_SMALL_BLOCK_OFFSET) == owner;
    // A mouse's block starts with its profile tag, whose first word reads as the next model's
    // id (a Harvex's tag as the HarvexPro): a copy at 2044 that names a device of the family
    // decides, so a firmware file of another model is never taken for this one.
    const std::optional<DeviceId> tail = ownerIdAt(block, OWNER_ID_PROFILE_OFFSET);
    // Only a tail copy whose vendor is HID_VID decides. A missing tail, or one with another
    // vendor, leaves the decision to the head copy.
    if (tail && deviceVendorId(*tail) == HID_VID)
        return tail == owner;
    return head == owner;
}

BlockResult ReadIdBlockFrom(const IdBlockSource& source, std::span<BYTE> out, const BlockOptions& options) {
    // The size check runs before any transfer, so a mismatched buffer gives BadRequest without the
    // device being asked.
    if (out.size() != source.size) {
        BlockResult result;
        result.fault = BlockFault::BadRequest;
        result.message = QStringLiteral("An id block of %1 bytes cannot be read into %2 bytes.")
                             .arg(source.size)
                             .arg(out.size());
        return result;
    }
    return ReadBlock(source.bootLoader, REGION_DATAFLASH, source.address, out, options);
}

std::optional<DeviceId> ownerWordOrKept(DeviceId ownerWord, std::optional<DeviceId> keptOwner) {
    // A word that is not erased decides on its own. An erased word takes the kept owner only when
    // that one is not erased either; for example, an erased word with no kept owner gives nothing,
    // and idBlockOwnedBy then answers false.
    if (ownerWord != OWNER_ID_ERASED)
        return ownerWord;
    if (keptOwner && *keptOwner != OWNER_ID_ERASED)
        return keptOwner;
    return std::nullopt;
}

bool idBlockOwnedBy(std::span<const BYTE> block, const BootLoaderOwner& owner) {
    if (owner.rule == OwnerRule::AnyCopy)
        return idBlockNames(block, owner.id);
    // Under OwnerWord only the block's last word counts: OWNER_ID_SMALL_BLOCK_OFFSET for a block
    // up to NANO_ID_BLOCK_SIZE, OWNER_ID_PROFILE_OFFSET for a larger one.
    const std::size_t offset =
        block.size() <= NANO_ID_BLOCK_SIZE ? OWNER_ID_SMALL_BLOCK_OFFSET : OWNER_ID_PROFILE_OFFSET;
    const std::optional<DeviceId> word = ownerIdAt(block, offset);
    return word && ownerWordOrKept(*word, owner.keptOwner) == owner.id;
}

BootLoaderOwnerAnswer CheckBootLoaderOwner(const IdBlockSource& source, const BootLoaderOwner& owner,
                                           const BlockOptions& options) {
    // The buffer is exactly source.size bytes, so the size check in ReadIdBlockFrom always passes
    // for this call.
    std::vector<BYTE> block(source.size, 0);
    const BlockResult read = ReadIdBlockFrom(source, block, options);
    if (!read)
        return BootLoaderOwnerAnswer::failed(bootLoaderUnreadableText(), read.message, read);
    return idBlockOwnedBy(block, owner);
}
