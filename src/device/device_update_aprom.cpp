#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "platform/clock.h"
#include "platform/soft_check.h"

namespace {

ImageWriteResult failure(QString text, QString packetText = {},
                         ImageWriteStage stage = ImageWriteStage::Other) {
    return ImageWriteResult::failed(std::move(text), {}, ImageWriteFault{std::move(packetText), stage});
}

// What the boot loader told about the packet it did not take, when it told anything.
QString packetText(const BootWriteResult& sent) {
    return sent.ok() || *sent.detail() == BootWriteFault::NotSent ? QString() : sent.message();
}

// Where a piece that was not taken stopped, as the boot loader's answer tells it.
ImageWriteStage pieceStage(const BootWriteResult& sent) {
    if (sent.ok())
        return ImageWriteStage::Other;
    switch (*sent.detail()) {
    case BootWriteFault::NoReply:
        return ImageWriteStage::NoReply;
    case BootWriteFault::NotConfirmed:
        return ImageWriteStage::NotConfirmed;
    case BootWriteFault::NotSent:
        break;
    }
    return ImageWriteStage::Other;
}

ImageWriteResult writeLoadedFile(CDeviceUpdate& device, bool check,
                                 ImageWriteResult (CDeviceUpdate::*flashImage)()) {
    FirmwareLoader& loader = firmwareLoader();
    if (loader.APRomSize() == 0)
        return failure(QStringLiteral("No firmware file is loaded."));
    if (!device.DecFirmware(check))
        return failure(QString::asprintf("ret DecFirmware Update File Error(0x%04X,0x%04X)",
                                         device.m_usFileVID, device.m_usFilePID));
    ImageWriteResult written = (device.*flashImage)();
    loader.Unload();
    return written;
}

} // namespace

ImageWriteResult CDeviceUpdate::FlashApplicationImage(WORD bootProductId, DWORD eraseLength, int pauseMs) {
    const std::vector<BYTE>& image = firmwareLoader().APROMData;
    const auto total = static_cast<DWORD>(image.size());
    m_nPercent = 0;
    // The file check refuses a body too large for the flash before it is ever unscrambled.
    if (total == 0 ||
        !platform::softCheck(total <= APROM_MAX_SIZE, "a checked firmware image fits the application flash"))
        return failure(QStringLiteral("No firmware is ready to be written."));
    // One connection for the whole image, as for a block.
    BlockTransfer bootLoader(makeDeviceId(m_usBootVID, bootProductId));
    const BootWriteResult erase =
        BootWriteTo(bootLoader, erasePacket(REGION_APROM, eraseLength != 0 ? eraseLength : total, 0));
    // Writing after an erase that was refused, or never confirmed after its resends, would put
    // the new image over flash that may still hold the old one: a damaged image.
    if (!erase)
        return failure(
            QStringLiteral("Error Update: the boot loader did not answer the erase of the application "
                           "flash!"),
            packetText(erase), ImageWriteStage::Erase);
    if (erase.value() == 0)
        return failure(QStringLiteral("Error Update: the boot loader did not erase the application flash!"),
                       {}, ImageWriteStage::Erase);
    platform::Clock::sleepMs(pauseMs);

    for (const FlashPiece& piece : flashPieces(total)) {
        const auto data = std::span<const BYTE>(image).subspan(piece.offset, piece.length);
        const BootWriteResult sent = BootWriteTo(bootLoader, writePacket(REGION_APROM, piece.offset, data));
        if (!sent || sent.value() != 1)
            return failure(QStringLiteral("Error Update(%1/%2)!").arg(piece.offset).arg(total),
                           packetText(sent), pieceStage(sent));
        const DWORD done = piece.offset + piece.length;
        const int percent = static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
        if (percent != m_nPercent) {
            m_nPercent = percent;
            if (m_pProgressWnd)
                m_pProgressWnd(percent);
        }
    }
    return {};
}

ImageWriteResult CDeviceUpdate::FlashAprom() {
    return FlashApplicationImage(m_usBootPID, APROM_ERASE_LENGTH,
                                 APROM_ERASE_PAUSE_MS + APROM_ERASE_SETTLE_MS);
}

ImageWriteResult CDeviceUpdate::FlashApromNano() {
    return FlashApplicationImage(m_usBootPIDNano, 0,
                                 erasePauseMs(static_cast<DWORD>(firmwareLoader().APROMData.size())));
}

ImageWriteResult CDeviceUpdate::WriteAprom() {
    return writeLoadedFile(*this, true, &CDeviceUpdate::FlashAprom);
}

ImageWriteResult CDeviceUpdate::WriteApromNano() {
    return writeLoadedFile(*this, false, &CDeviceUpdate::FlashApromNano);
}
