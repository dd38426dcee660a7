#include "device/ldrom_images.h"

#include "device/firmware_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

LdromImageChoice ldromImageForProduct(WORD productId) {
    switch (productId >> 12) {
    case 0xB:
        return {318, 3660, LDROM_LAYOUT_4K};
    case 0xC:
        return {212, 3920, LDROM_LAYOUT_4K};
    case 0xD:
        return {329, 7780, LDROM_LAYOUT_8K};
    case 0xE:
        return {328, 3896, LDROM_LAYOUT_4K};
    default:
        return {149, 3224, LDROM_LAYOUT_4K};
    }
}

QString ldromImageFolder() {
    const QString fromEnvironment = qEnvironmentVariable("TOLVARN_LDROM_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings settings(QStringLiteral("TOLVARN"), QStringLiteral("TolvarnControlCenter"));
    const QString fromSettings = settings.value(QStringLiteral("Firmware/LdromFolder")).toString();
    if (!fromSettings.isEmpty())
        return fromSettings;
    const QString base = QCoreApplication::instance() != nullptr
                             ? QCoreApplication::applicationDirPath() + "/.."
                             : QStringLiteral("/usr");
    return QDir::cleanPath(base + "/share/tolvarn-control-center/ldrom");
}

QString ldromImageFileName(UINT imageId) {
    return QStringLiteral("ldrom_%1.bin").arg(imageId);
}

LdromImageLoad LoadLdromResource(const LdromImageChoice& choice) {
    FirmwareLoader& loader = firmwareLoader();
    loader.LdromImage.clear();
    loader.LdromImageId = choice.imageId;

    LdromImageLoad result;
    result.path = QDir(ldromImageFolder()).filePath(ldromImageFileName(choice.imageId));
    const QFileInfo info(result.path);
    if (!info.exists()) {
        result.status = LdromImageStatus::Missing;
        return result;
    }
    result.status = LdromImageStatus::Unusable;
    // Only the image the device needs, whole, may go into its boot-loader flash.
    if (info.size() != static_cast<qint64>(choice.size)) {
        result.detail = QStringLiteral("%1 holds %2 bytes where the boot-loader image has %3.")
                            .arg(result.path)
                            .arg(info.size())
                            .arg(choice.size);
        return result;
    }
    QFile file(result.path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.detail = QStringLiteral("%1 cannot be read: %2").arg(result.path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.read(choice.size + 1);
    if (bytes.size() != static_cast<qsizetype>(choice.size)) {
        result.detail = QStringLiteral("%1 could not be read whole.").arg(result.path);
        return result;
    }
    static_assert(LDROM_8K_SIZE >= 7780 && LDROM_4K_SIZE >= 3920);
    loader.LdromImage.assign(bytes.begin(), bytes.end());
    result.status = LdromImageStatus::Loaded;
    return result;
}
