/*
 * Fetch a model's firmware information file and turn it into an offer for one product.
 * fetchFirmwareUpdateInfo runs on a worker. It downloads into a temporary folder that is deleted
 * on return, reads the file back under the same size cap and parses it, and turns each failure
 * into a message a user can act on. firmwareOfferFor then finds the product's line and builds its
 * download address and local path.
 */
#include "devicepage/firmware_info_check.h"

#include "device/firmware_update_target.h"
#include "platform/downloader.h"
#include "platform/safe_file.h"

#include <QTemporaryDir>

FirmwareInfoFetch fetchFirmwareUpdateInfo(const QString& url, const std::atomic<bool>* cancel,
                                          std::chrono::milliseconds firstDeadline) {
    // QTemporaryDir removes the folder and the downloaded file when it goes out of scope, on every
    // return path below.
    const QTemporaryDir folder;
    if (!folder.isValid())
        return FirmwareInfoFetch::failed(
            QStringLiteral("No temporary folder for the update information: %1").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("UpdateInfo.txt"));
    platform::CCallback callback(firstDeadline);
    const platform::DownloadResult download = platform::downloadToFile(
        url, path, kMaxFirmwareInfoBytes, callback, {}, cancel, platform::kInformationDownloadTimeLimit);
    if (!download)
        return FirmwareInfoFetch::failed(download.message());
    const platform::FileRead file = platform::readRegularFile(path, kMaxFirmwareInfoBytes);
    // Too large is told apart from other read failures so the message names the address rather
    // than a file error.
    if (file.status == platform::FileReadStatus::TooLarge)
        return FirmwareInfoFetch::failed(
            QStringLiteral("The update information from %1 is too large to be one.").arg(url));
    if (!file.ok())
        return FirmwareInfoFetch::failed(
            QStringLiteral("The update information could not be read: %1").arg(file.error));
    return FirmwareUpdateInfo::Parse(file.bytes);
}

std::optional<FirmwareInfoOffer> firmwareOfferFor(const FirmwareUpdateInfo& info, WORD productId,
                                                  int updateKind, const QString& serverBase,
                                                  const QString& dataFolder, DWORD currentVersion) {
    const FirmwareInfoLine* line = info.Find(productId);
    if (line == nullptr)
        return std::nullopt;
    const std::optional<QString> url =
        firmwareDownloadUrl(serverBase, firmwareDownloadFolder(updateKind), line->fileName);
    const std::optional<QString> path = firmwareDownloadPath(dataFolder, line->fileName);
    // Either helper may refuse the line's file name; then no offer is made at all.
    if (!url || !path)
        return std::nullopt;
    // Versions compare as unsigned DWORDs, so an equal version is not newer.
    return FirmwareInfoOffer{*line, *url, *path, line->version > currentVersion};
}
