#include "device/id_block.h"

#include "platform/byte_order.h"

std::optional<DeviceId> ownerIdAt(std::span<const BYTE> block, std::size_t offset) {
    if (offset > block.size() || block.size() - offset < OWNER_ID_SIZE)
        return std::nullopt;
    return makeDeviceId(platform::getU16(block, offset + 2), platform::getU16(block, offset));
}

bool idBlockNames(std::span<const BYTE> block, DeviceId owner) {
    const std::size_t tail =
        block.size() <= NANO_ID_BLOCK_SIZE ? OWNER_ID_SMALL_BLOCK_OFFSET : OWNER_ID_PROFILE_OFFSET;
    return ownerIdAt(block, OWNER_ID_HEAD_OFFSET) == owner || ownerIdAt(block, tail) == owner;
}

BlockResult ReadIdBlockFrom(const IdBlockSource& source, std::span<BYTE> out, const BlockOptions& options) {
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
