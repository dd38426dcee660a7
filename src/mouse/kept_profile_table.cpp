#include "mouse/kept_profile_table.h"

#include "device/id_block.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString hex4(WORD value) {
    return QString::number(value, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

} // namespace

QString keptProfileTablePath(const QString& dataFolder, WORD vendorId, WORD productId) {
    return QStringLiteral("%1/MouseProfileTable_%2_%3.bin").arg(dataFolder, hex4(vendorId), hex4(productId));
}

std::optional<ProfileTable> loadKeptProfileTable(const QString& path) {
    const QFileInfo info(path);
    // A device file or a pipe in its place is never read: it could block or never end.
    if (!info.isFile() || info.size() != static_cast<qint64>(PROFILE_TABLE_SIZE))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ProfileTableImage image{};
    if (file.read(reinterpret_cast<char*>(image.data()), static_cast<qint64>(image.size())) !=
        static_cast<qint64>(image.size()))
        return std::nullopt;
    return ProfileTable::decode(image);
}

bool saveKeptProfileTable(const QString& path, const ProfileTable& table) {
    const ProfileTableImage image = table.encode();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The save file buffers small writes: the flush is where a full disk shows.
    if (file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size())) !=
            static_cast<qint64>(image.size()) ||
        !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<DeviceId> mouseOwnerId(DWORD ownerWord, const std::optional<DeviceId>& keptOwner) {
    return ownerWordOrKept(ownerWord, keptOwner);
}
