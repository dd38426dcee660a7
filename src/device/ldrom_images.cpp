/*
 * Finds, reads and checks the boot-loader image a device needs. ldromImageForProduct picks an
 * image id, expected size and layout from the product id, and ldromImageFolder and
 * ldromImageFileName give the file's path. LoadLdromResource reads that file into the shared
 * firmwareLoader() buffer and returns a Result, which ldromImageStatus maps to Loaded, Missing or
 * Unusable.
 */
#include "device/ldrom_images.h"

#include "device/firmware_loader.h"
#include "platform/safe_file.h"
#include "platform/settings_file.h"

#include <QCoreApplication>
#include <QDir>

LdromImageChoice ldromImageForProduct(WORD productId) {
    // Only the top four bits decide; for example, product id 0xC123 shifts to 0xC and picks image
    // 212 of 3920 bytes. Any value not listed gets image 149.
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
    // The environment comes first, then the program setting, then the data folder beside the
    // install. An empty value at either of the first two levels falls through to the next.
    const QString fromEnvironment = qEnvironmentVariable("TOLVARN_LDROM_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromSettings =
        platform::programSetting(QStringLiteral("Firmware/LdromFolder")).value_or(QString());
    if (!fromSettings.isEmpty())
        return fromSettings;
    // applicationDirPath needs an application object, so without one the base is /usr.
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
    // The buffer is cleared and the id set before anything can fail, so every failure leaves
    // LdromImage empty.
    loader.LdromImage.clear();
    loader.LdromImageId = choice.imageId;

    const QString path = QDir(ldromImageFolder()).filePath(ldromImageFileName(choice.imageId));
    const auto unusable = [&path](const QString& why) {
        return LdromImageLoad::failed(why, path, LdromImageFault::Unusable);
    };
    // The expected size is the read limit, so a longer file reports TooLarge and is not read in
    // full.
    const platform::FileRead file = platform::readRegularFile(path, static_cast<qint64>(choice.size));
    if (file.status == platform::FileReadStatus::Missing)
        return LdromImageLoad::failed(QStringLiteral("%1 is not installed.").arg(path), path,
                                      LdromImageFault::Missing);
    if (file.status == platform::FileReadStatus::TooLarge)
        return unusable(
            QStringLiteral("%1 is larger than the boot-loader image's %2 bytes.").arg(path).arg(choice.size));
    if (!file.ok())
        return unusable(QStringLiteral("%1 cannot be read: %2").arg(path, file.error));
    // Only the image the device needs, whole, may go into its boot-loader flash.
    const QByteArray& bytes = file.bytes;
    // A shorter file is refused as well; for example, a 3000-byte file where 3224 bytes are
    // expected.
    if (bytes.size() != static_cast<qsizetype>(choice.size))
        return unusable(QStringLiteral("%1 holds %2 bytes where the boot-loader image has %3.")
                            .arg(path)
                            .arg(bytes.size())
                            .arg(choice.size));
    // Checks at compile time that the largest sizes chosen above fit their layouts' sizes.
    static_assert(LDROM_8K_SIZE >= 7780 && LDROM_4K_SIZE >= 3920);
    loader.LdromImage.assign(bytes.begin(), bytes.end());
    // On success, the Result's value is the path.
    return path;
}

LdromImageStatus ldromImageStatus(const LdromImageLoad& load) {
    if (load)
        return LdromImageStatus::Loaded;
    return *load.detail() == LdromImageFault::Missing ? LdromImageStatus::Missing
                                                      : LdromImageStatus::Unusable;
}
