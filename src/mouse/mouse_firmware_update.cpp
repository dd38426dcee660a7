#include "mouse/mouse_firmware_update.h"

#include "device/firmware_loader.h"
#include "device/hid_transport.h"
#include "device/ldrom_images.h"
#include "device/suf_file.h"
#include "platform/clock.h"
#include "platform/string_table.h"

#include <algorithm>

MouseFileCheck checkMouseFirmwareFile(std::span<const BYTE> file, DeviceId mouse) {
    switch (checkSufFile(file, true)) {
    case SufProblem::None:
        break;
    case SufProblem::TooShort:
        return MouseFileCheck::TooShort;
    case SufProblem::EmptyBody:
        return MouseFileCheck::EmptyBody;
    case SufProblem::TooLarge:
        return MouseFileCheck::TooLarge;
    case SufProblem::WrongTag:
        return MouseFileCheck::WrongTag;
    }
    return parseSufHeader(file).deviceId() == mouse ? MouseFileCheck::Accepted : MouseFileCheck::OtherDevice;
}

QString mouseRefusalPrefix(MouseModel model) {
    switch (model) {
    case MouseModel::Harvex:
        return QStringLiteral("[Harvex] %s");
    case MouseModel::Jostrel:
        return QStringLiteral("[Jostrel] %s");
    case MouseModel::Harvex3389:
    case MouseModel::HarvexPro:
        break;
    }
    return QStringLiteral("[Harvex 3360] %s");
}

QString mouseFileRefusalText(MouseModel model, MouseFileCheck check) {
    QString why;
    switch (check) {
    case MouseFileCheck::Accepted:
        return {};
    case MouseFileCheck::OtherDevice:
    case MouseFileCheck::Unreadable:
        why = platform::loadUiString(263);
        break;
    case MouseFileCheck::TooShort:
        why = sufProblemText(SufProblem::TooShort);
        break;
    case MouseFileCheck::EmptyBody:
        why = sufProblemText(SufProblem::EmptyBody);
        break;
    case MouseFileCheck::TooLarge:
        why = sufProblemText(SufProblem::TooLarge);
        break;
    case MouseFileCheck::WrongTag:
        why = sufProblemText(SufProblem::WrongTag);
        break;
    }
    return mouseRefusalPrefix(model).replace(QStringLiteral("%s"), why);
}

namespace {

QString otherMouseText(DeviceId mouse) {
    return QStringLiteral("The mouse waiting in its boot loader is not %1. Unplug it and try again.")
        .arg(deviceIdsText(deviceVendorId(mouse), deviceProductId(mouse)));
}

// Whether the waiting boot loader belongs to this mouse; an unreadable id block is no.
MouseFlashOutcome identify(CDeviceUpdate& device, DeviceId mouse) {
    switch (device.IdentifyBootLoaderDevice(deviceVendorId(mouse), deviceProductId(mouse))) {
    case BootLoaderIdentity::Matches:
        return {true, {}};
    case BootLoaderIdentity::OtherDevice:
        return {false, otherMouseText(mouse)};
    case BootLoaderIdentity::Unreadable:
        break;
    }
    return {false, bootLoaderUnreadableText()};
}

} // namespace

MousePrepareOutcome prepareMouseUpdate(CDeviceUpdate& device, DeviceId mouse) {
    if (FindHidDevice(makeDeviceId(device.m_usBootVID, device.m_usBootPID))) {
        const MouseFlashOutcome owner = identify(device, mouse);
        if (!owner.written)
            return {MousePrepareResult::Failed, owner.message};
        return {MousePrepareResult::BootLoaderWaiting, {}};
    }
    device.SetTarget(mouse);
    if (!FindHidDevice(mouse))
        return {MousePrepareResult::Failed,
                deviceNotConnectedText(deviceVendorId(mouse), deviceProductId(mouse))};
    QString note;
    const LdromUpdate ldrom = device.UpdateLdrom();
    switch (ldrom.result) {
    case LdromUpdateResult::Matches:
    case LdromUpdateResult::Rewritten:
        break;
    case LdromUpdateResult::ImageMissing:
        note = QStringLiteral("Boot-loader image %1 is not installed: the mouse keeps its own boot loader.")
                   .arg(ldromImageFileName(firmwareLoader().LdromImageId));
        break;
    case LdromUpdateResult::ImageUnusable:
        return {MousePrepareResult::Failed,
                QStringLiteral("The boot-loader image cannot be used: %1 The mouse was not changed.")
                    .arg(ldrom.detail)};
    case LdromUpdateResult::Failed:
        return {MousePrepareResult::Failed,
                QStringLiteral("The mouse's boot loader could not be updated. The mouse keeps running its "
                               "firmware; do not unplug it, and try the update again.")};
    }
    sendMouseBootHold(device, mouse);
    return {MousePrepareResult::HandedOver, note};
}

MouseFlashOutcome flashMouseFirmware(CDeviceUpdate& device, const std::vector<BYTE>& file, DeviceId mouse,
                                     std::function<void(int)> progress) {
    MouseFlashOutcome owner = identify(device, mouse);
    if (!owner.written)
        return owner;
    if (checkMouseFirmwareFile(file, mouse) != MouseFileCheck::Accepted)
        return {false, QStringLiteral("The firmware file does not fit this mouse."), true};
    firmwareLoader().APROMBuff = file;
    device.m_usFileVID = deviceVendorId(mouse);
    device.m_usFilePID = deviceProductId(mouse);
    bool written = device.DecFirmware(true);
    if (!written) {
        firmwareLoader().Unload();
        return {false, QStringLiteral("The firmware file does not fit this mouse."), true};
    }
    {
        device.m_pProgressWnd = std::move(progress);
        written =
            device.FlashApplicationImage(device.m_usBootPID, APROM_ERASE_LENGTH, MOUSE_APROM_ERASE_PAUSE_MS);
        device.m_pProgressWnd = nullptr;
    }
    firmwareLoader().Unload();
    // Never a reset into an application that was not written whole.
    if (!written)
        return {false, QStringLiteral("WriteFirmwareData Verifyed Failed!")};
    platform::Clock::sleepMs(MOUSE_RESET_PAUSE_MS);
    sendMouseResetToApplication(device);
    return {true, {}};
}

void sendMouseBootHold(CDeviceUpdate& device, DeviceId mouse) {
    device.SetTarget(mouse);
    device.SendCommand(resetPacket());
}

void sendMouseResetToApplication(CDeviceUpdate& device) {
    device.BootReset(device.m_usBootPID);
}

namespace {

bool waitForBootLoader(const CDeviceUpdate& device) {
    constexpr int kStepMs = 100;
    const DeviceId bootLoader = makeDeviceId(device.m_usBootVID, device.m_usBootPID);
    for (int waited = 0; waited <= MOUSE_BOOT_HOLD_WAIT_MS; waited += kStepMs) {
        if (FindHidDevice(bootLoader))
            return true;
        platform::Clock::sleepMs(kStepMs);
    }
    return false;
}

// The unscrambled body of an accepted file; empty when it cannot be had.
std::vector<BYTE> decodedBody(CDeviceUpdate& device, const std::vector<BYTE>& file, DeviceId mouse) {
    if (checkMouseFirmwareFile(file, mouse) != MouseFileCheck::Accepted)
        return {};
    firmwareLoader().APROMBuff = file;
    device.m_usFileVID = deviceVendorId(mouse);
    device.m_usFilePID = deviceProductId(mouse);
    std::vector<BYTE> body;
    if (device.DecFirmware(true))
        body = firmwareLoader().APROMData;
    firmwareLoader().Unload();
    return body;
}

} // namespace

MouseReadBack checkMouseFirmwareReadBack(CDeviceUpdate& device, const std::vector<BYTE>& file,
                                         DeviceId mouse) {
    const std::vector<BYTE> body = decodedBody(device, file, mouse);
    if (body.empty())
        return MouseReadBack::FileUnusable;
    if (!FindHidDevice(makeDeviceId(device.m_usBootVID, device.m_usBootPID))) {
        sendMouseBootHold(device, mouse);
        if (!waitForBootLoader(device))
            return MouseReadBack::NoBootLoader;
    }
    std::vector<BYTE> readBack(body.size());
    bool read = true;
    for (std::size_t at = 0; read && at < body.size(); at += FLASH_PIECE_MAX) {
        const std::size_t length = std::min(FLASH_PIECE_MAX, body.size() - at);
        read = device.BootRead(readPacket(REGION_APROM, static_cast<DWORD>(at), static_cast<BYTE>(length)),
                               std::span<BYTE>(readBack).subspan(at, length));
    }
    sendMouseResetToApplication(device);
    if (!read)
        return MouseReadBack::Unreadable;
    return readBack == body ? MouseReadBack::Matches : MouseReadBack::Differs;
}
