/*
 * Reads and writes the kept copy of a mouse's profile table as a block file named from vendor and
 * product id, and falls back to that copy for the owner id.
 */
#include "mouse/kept_profile_table.h"

#include "device/id_block.h"
#include "device/kept_block.h"
#include "device/kept_copy.h"

#include <algorithm>

QString keptProfileTablePath(const QString& dataFolder, WORD vendorId, WORD productId) {
    return keptCopyPath(dataFolder, QStringLiteral("MouseProfileTable"), vendorId, productId);
}

std::optional<ProfileTable> loadKeptProfileTable(const QString& path) {
    // Asked for exactly one table's size; its bytes fill the zeroed image before decoding.
    const std::optional<std::vector<BYTE>> bytes = loadKeptBlock(path, PROFILE_TABLE_SIZE);
    if (!bytes)
        return std::nullopt;
    ProfileTableImage image{};
    std::copy(bytes->begin(), bytes->end(), image.begin());
    return ProfileTable::decode(image);
}

bool saveKeptProfileTable(const QString& path, const ProfileTable& table) {
    return saveKeptBlock(path, table.encode());
}

std::optional<DeviceId> mouseOwnerId(DWORD ownerWord, const std::optional<DeviceId>& keptOwner) {
    return ownerWordOrKept(ownerWord, keptOwner);
}
