#include "mouse/kept_profile_table.h"

#include "device/id_block.h"
#include "device/kept_copy.h"

#include <algorithm>

QString keptProfileTablePath(const QString& dataFolder, WORD vendorId, WORD productId) {
    return keptCopyPath(dataFolder, QStringLiteral("MouseProfileTable"), vendorId, productId);
}

std::optional<ProfileTable> loadKeptProfileTable(const QString& path) {
    const std::optional<QByteArray> bytes = readKeptCopy(path, static_cast<qint64>(PROFILE_TABLE_SIZE));
    if (!bytes || bytes->size() != static_cast<qsizetype>(PROFILE_TABLE_SIZE))
        return std::nullopt;
    ProfileTableImage image{};
    std::copy(bytes->begin(), bytes->end(), image.begin());
    return ProfileTable::decode(image);
}

bool saveKeptProfileTable(const QString& path, const ProfileTable& table) {
    return keepCopy(path, table.encode());
}

std::optional<DeviceId> mouseOwnerId(DWORD ownerWord, const std::optional<DeviceId>& keptOwner) {
    return ownerWordOrKept(ownerWord, keptOwner);
}
