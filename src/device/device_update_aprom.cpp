#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "platform/clock.h"
#include "platform/prompts.h"

namespace {

void showError(const QString& text) {
    platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Error);
}

struct ApromWriter {
    int (CDeviceUpdate::*write)(const HID_CMD_PACKET&);
    DWORD eraseLength; // 0: the image's length
    int pauseMs;       // -1: by the image's length
    int settleMs;
};

bool flash(CDeviceUpdate& device, const ApromWriter& writer) {
    const std::vector<BYTE>& image = firmwareLoader().APROMData;
    const auto total = static_cast<DWORD>(image.size());
    device.m_nPercent = 0;
    if (total == 0 || total > APROM_MAX_SIZE) {
        showError(QStringLiteral("No firmware is ready to be written."));
        return false;
    }
    const DWORD eraseLength = writer.eraseLength != 0 ? writer.eraseLength : total;
    // An erase that the boot loader did not confirm would leave the old image under the new.
    if ((device.*writer.write)(erasePacket(REGION_APROM, eraseLength, 0)) == 0) {
        showError(QStringLiteral("Error Update: the boot loader did not erase the application flash!"));
        return false;
    }
    platform::Clock::sleepMs(writer.pauseMs >= 0 ? writer.pauseMs : erasePauseMs(total));
    platform::Clock::sleepMs(writer.settleMs);

    for (const FlashPiece& piece : flashPieces(total)) {
        const auto data = std::span<const BYTE>(image).subspan(piece.offset, piece.length);
        if ((device.*writer.write)(writePacket(REGION_APROM, piece.offset, data)) != 1) {
            showError(QStringLiteral("Error Update(%1/%2)!").arg(piece.offset).arg(total));
            return false;
        }
        const DWORD done = piece.offset + piece.length;
        const int percent = static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
        if (percent != device.m_nPercent) {
            device.m_nPercent = percent;
            if (device.m_pProgressWnd)
                device.m_pProgressWnd(percent);
        }
    }
    return true;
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

bool CDeviceUpdate::FlashAprom() {
    return flash(
        *this, {&CDeviceUpdate::BootWrite, APROM_ERASE_LENGTH, APROM_ERASE_PAUSE_MS, APROM_ERASE_SETTLE_MS});
}

bool CDeviceUpdate::FlashApromNano() {
    return flash(*this, {&CDeviceUpdate::NanoBootWrite, 0, -1, 0});
}

bool CDeviceUpdate::WriteAprom() {
    return writeLoadedFile(*this, true, &CDeviceUpdate::FlashAprom);
}

bool CDeviceUpdate::WriteApromNano() {
    return writeLoadedFile(*this, false, &CDeviceUpdate::FlashApromNano);
}
