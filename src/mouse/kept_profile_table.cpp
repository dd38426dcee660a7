#include "mouse/kept_profile_table.h"

#include "device/id_block.h"
#include "platform/safe_file.h"

#include <algorithm>

namespace {

QString hex4(WORD value) {
    return QString::number(value, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

} // namespace

QString keptProfileTablePath(const QString& dataFolder, WORD vendorId, WORD productId) {
    return QStringLiteral("%1/MouseProfileTable_%2_%3.bin").arg(dataFolder, hex4(vendorId), hex4(productId));
}

std::optional<ProfileTable> loadKeptProfileTable(const QString& path) {
    const platform::FileRead file = platform::readRegularFile(path, static_cast<qint64>(PROFILE_TABLE_SIZE));
    ProfileTableImage image{};
    if (!file.ok() || file.bytes.size() != static_cast<qsizetype>(image.size()))
        return std::nullopt;
    std::copy(file.bytes.begin(), file.bytes.end(), reinterpret_cast<char*>(image.data()));
    return ProfileTable::decode(image);
}

bool saveKeptProfileTable(const QString& path, const ProfileTable& table) {
    const ProfileTableImage image = table.encode();
    return platform::saveFileWhole(path, QByteArray(reinterpret_cast<const char*>(image.data()),
                                                    static_cast<qsizetype>(image.size())))
        .isEmpty();
}

std::optional<DeviceId> mouseOwnerId(DWORD ownerWord, const std::optional<DeviceId>& keptOwner) {
    return ownerWordOrKept(ownerWord, keptOwner);
}
