/*
 * Loads a firmware file into the process-wide loader and turns it into an unscrambled body ready
 * to write. LoadFirmwareFile reads and checks the file, then detects the device's mode, and
 * unloads the file if that step fails. ReadFirmwareFile clears the loader and the file's ids
 * first, so a failed read leaves nothing loaded. DecFirmware works on the buffer ReadFirmwareFile
 * filled, so it needs a successful load before it.
 */
#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "device/suf_file.h"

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
    // The file's ids are zeroed with the buffer, so a failed read keeps no ids from an earlier
    // file.
    m_usFileVID = 0;
    m_usFilePID = 0;

    const SufFileLoad file = readSufFile(path);
    if (!file)
        return FirmwareStep::failed(file.message());
    const QByteArray& bytes = file.value();
    const auto view = std::span<const BYTE>(reinterpret_cast<const BYTE*>(bytes.constData()),
                                            static_cast<std::size_t>(bytes.size()));
    const SufProblem problem = checkSufFile(view, bCompareTag);
    if (problem != SufProblem::None)
        return FirmwareStep::failed(sufProblemText(problem));

    // Only a file that passed checkSufFile reaches the buffer, and it is kept whole, header
    // included.
    loader.APROMBuff.assign(view.begin(), view.end());
    const SufHeader header = parseSufHeader(view);
    m_usFileVID = header.vendorId;
    m_usFilePID = header.productId;
    return FirmwareStep(QString());
}

bool CDeviceUpdate::DecFirmware(bool bCheck) {
    FirmwareLoader& loader = firmwareLoader();
    const std::span<const BYTE> file = loader.APROMBuff;
    // The checks run again on the kept buffer; with bCheck the header's ids must also equal the
    // target device's.
    if (checkSufFile(file, bCheck) != SufProblem::None)
        return false;
    if (bCheck) {
        const SufHeader header = parseSufHeader(file);
        if (header.vendorId != m_usTargetVID || header.productId != m_usTargetPID)
            return false;
    }
    // The body is everything after the SUF_HEADER_SIZE header bytes, and it is unscrambled in
    // place in APROMData.
    loader.APROMData.assign(file.begin() + SUF_HEADER_SIZE, file.end());
    unscrambleSufBody(loader.APROMData, sufScrambleTable());
    return true;
}
