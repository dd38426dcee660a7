#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "platform/clock.h"
#include "platform/prompts.h"

namespace {

void showError(const QString& text) {
    platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Error);
}

bool writeLoadedFile(CDeviceUpdate& device, bool check, bool (CDeviceUpdate::*flashImage)()) {
    FirmwareLoader& loader = firmwareLoader();
    if (loader.APRomSize() == 0) {
        showError(QStringLiteral("No firmware file is loaded."));
        return false;
    }
    if (!device.DecFirmware(check)) {
        showError(QString::asprintf("ret DecFirmware Update File Error(0x%04X,0x%04X)", device.m_usFileVID,
                                    device.m_usFilePID));
        return false;
    }
    const bool written = (device.*flashImage)();
    loader.Unload();
    return written;
}

} // namespace

bool CDeviceUpdate::FlashApplicationImage(WORD bootProductId, DWORD eraseLength, int pauseMs) {
    const std::vector<BYTE>& image = firmwareLoader().APROMData;
    const auto total = static_cast<DWORD>(image.size());
    m_nPercent = 0;
    if (total == 0 || total > APROM_MAX_SIZE) {
        showError(QStringLiteral("No firmware is ready to be written."));
        return false;
    }
    // One connection for the whole image, as for a block.
    BlockTransfer bootLoader(makeDeviceId(m_usBootVID, bootProductId));
    const BootWriteResult erase =
        BootWriteTo(bootLoader, erasePacket(REGION_APROM, eraseLength != 0 ? eraseLength : total, 0));
    // Writing after an erase that was refused, or never confirmed after its resends, would put
    // the new image over flash that may still hold the old one: a damaged image.
    if (!erase.answered) {
        showError(QStringLiteral("Error Update: the boot loader did not answer the erase of the application "
                                 "flash!"));
        return false;
    }
    if (erase.value == 0) {
        showError(QStringLiteral("Error Update: the boot loader did not erase the application flash!"));
        return false;
    }
    platform::Clock::sleepMs(pauseMs);

    for (const FlashPiece& piece : flashPieces(total)) {
        const auto data = std::span<const BYTE>(image).subspan(piece.offset, piece.length);
        if (BootWriteTo(bootLoader, writePacket(REGION_APROM, piece.offset, data)).value != 1) {
            showError(QStringLiteral("Error Update(%1/%2)!").arg(piece.offset).arg(total));
            return false;
        }
        const DWORD done = piece.offset + piece.length;
        const int percent = static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
        if (percent != m_nPercent) {
            m_nPercent = percent;
            if (m_pProgressWnd)
                m_pProgressWnd(percent);
        }
    }
    return true;
}

bool CDeviceUpdate::FlashAprom() {
    return FlashApplicationImage(m_usBootPID, APROM_ERASE_LENGTH,
                                 APROM_ERASE_PAUSE_MS + APROM_ERASE_SETTLE_MS);
}

bool CDeviceUpdate::FlashApromNano() {
    return FlashApplicationImage(m_usBootPIDNano, 0,
                                 erasePauseMs(static_cast<DWORD>(firmwareLoader().APROMData.size())));
}

bool CDeviceUpdate::WriteAprom() {
    return writeLoadedFile(*this, true, &CDeviceUpdate::FlashAprom);
}

bool CDeviceUpdate::WriteApromNano() {
    return writeLoadedFile(*this, false, &CDeviceUpdate::FlashApromNano);
}
