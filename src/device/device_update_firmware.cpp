#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "device/suf_file.h"

#include <QFile>
#include <QFileInfo>

FirmwareStep CDeviceUpdate::LoadFirmwareFile(const QString& path, bool bCompareTag) {
    FirmwareStep step = ReadFirmwareFile(path, bCompareTag);
    if (!step.ok())
        return step;
    step = DetectDeviceMode();
    // A file whose device could not be prepared is not left behind to be written later.
    if (!step.ok())
        firmwareLoader().Unload();
    return step;
}

FirmwareStep CDeviceUpdate::ReadFirmwareFile(const QString& path, bool bCompareTag) {
    FirmwareLoader& loader = firmwareLoader();
    // Whatever happens below, an earlier file is never written in this one's place.
    loader.Unload();
    m_usFileVID = 0;
    m_usFilePID = 0;

    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FirmwareStep::failed(
            QStringLiteral("The firmware file %1 cannot be opened: %2").arg(name, file.errorString()));
    // A file too large for any device is refused before it is read into memory.
    if (file.size() > static_cast<qint64>(SUF_MAX_FILE_SIZE))
        return FirmwareStep::failed(sufProblemText(SufProblem::TooLarge));
    const QByteArray bytes = file.read(static_cast<qint64>(SUF_MAX_FILE_SIZE) + 1);
    if (file.error() != QFileDevice::NoError)
        return FirmwareStep::failed(
            QStringLiteral("The firmware file %1 cannot be read: %2").arg(name, file.errorString()));

    const auto view = std::span<const BYTE>(reinterpret_cast<const BYTE*>(bytes.constData()),
                                            static_cast<std::size_t>(bytes.size()));
    const SufProblem problem = checkSufFile(view, bCompareTag);
    if (problem != SufProblem::None)
        return FirmwareStep::failed(sufProblemText(problem));

    loader.APROMBuff.assign(view.begin(), view.end());
    const SufHeader header = parseSufHeader(view);
    m_usFileVID = header.vendorId;
    m_usFilePID = header.productId;
    return FirmwareStep(QString());
}

bool CDeviceUpdate::DecFirmware(bool bCheck) {
    FirmwareLoader& loader = firmwareLoader();
    const std::span<const BYTE> file = loader.APROMBuff;
    if (checkSufFile(file, bCheck) != SufProblem::None)
        return false;
    if (bCheck) {
        const SufHeader header = parseSufHeader(file);
        if (header.vendorId != m_usTargetVID || header.productId != m_usTargetPID)
            return false;
    }
    loader.APROMData.assign(file.begin() + SUF_HEADER_SIZE, file.end());
    unscrambleSufBody(loader.APROMData, sufScrambleTable());
    return true;
}
