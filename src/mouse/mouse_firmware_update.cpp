/*
 * Checks a mouse firmware file, hands the mouse over to its boot loader and writes the file
 * through it, with a read-back check for service. prepareMouseUpdate runs first: with a boot
 * loader already waiting it only checks the id block's owner, otherwise it checks the owner word
 * the application holds, brings the boot-loader area up to the installed image and sends the boot
 * hold. flashMouseFirmware then checks the owner again, decodes the file through the process-wide
 * firmwareLoader() buffers and the file ids set on device, and writes it. Every path that fills
 * those buffers unloads them again. The reset into the application follows only a complete write.
 */
#include "mouse/mouse_firmware_update.h"

#include "device/firmware_loader.h"
#include "device/hid_transport.h"
#include "device/id_block.h"
#include "device/ldrom_images.h"
#include "device/suf_file.h"
#include "mouse/kept_profile_table.h"
#include "mouse/profile_table.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/string_table.h"

#include <algorithm>

// Each SUF problem maps to its own check value. Only a structurally sound file reaches the header,
// whose device id must equal mouse exactly, or the file is OtherDevice. Unreadable is never
// returned here.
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

// Harvex3389 and HarvexPro fall through to the shared 3360 prefix. The %s stays in the text for
// mouseFileRefusalText to replace.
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
    // OtherDevice and Unreadable share one string from the user-interface string table. The size
    // and tag problems reuse the SUF checker's own texts.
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
    // Every %s in the prefix becomes the reason: TooShort for Harvex gives "[Harvex] " followed by
    // the SUF too-short text.
    return mouseRefusalPrefix(model).replace(QStringLiteral("%s"), why);
}

namespace {

// A mouse's id block begins with the profile tag, whose first word reads as the next model's
// id: only the owner word counts.
IdBlockSource mouseIdBlockSource(DeviceId bootLoader) {
    // Copies the default source and changes only the device it is read from.
    IdBlockSource source = ID_BLOCK_SOURCE;
    source.bootLoader = bootLoader;
    return source;
}

} // namespace

BootLoaderOwnerAnswer checkMouseBootLoader(DeviceId bootLoader, DeviceId mouse,
                                           std::optional<DeviceId> keptOwner, const BlockOptions& options) {
    return CheckBootLoaderOwner(mouseIdBlockSource(bootLoader), {mouse, OwnerRule::OwnerWord, keptOwner},
                                options);
}

namespace {

QString idsText(DeviceId mouse) {
    return deviceIdsText(deviceVendorId(mouse), deviceProductId(mouse));
}

// Whether the waiting boot loader belongs to this mouse; the mouse becomes the target when it does.
BootLoaderOwnerAnswer identify(CDeviceUpdate& device, DeviceId mouse, std::optional<DeviceId> keptOwner) {
    // Same source and owner rule as checkMouseBootLoader, but asked through device, addressing the
    // boot loader by the boot VID and PID it holds.
    return device.IdentifyBootLoaderOwner(
        mouseIdBlockSource(makeDeviceId(device.m_usBootVID, device.m_usBootPID)),
        {mouse, OwnerRule::OwnerWord, keptOwner});
}

// Why the waiting boot loader is not written: it could not be read, or it is another mouse's.
QString refusedText(const BootLoaderOwnerAnswer& owned, DeviceId mouse) {
    // A failed answer carries its own read error. A readable answer that is false gets the fixed
    // text naming the expected ids.
    if (!owned)
        return owned.message();
    return QStringLiteral("The mouse waiting in its boot loader is not %1.").arg(idsText(mouse));
}

// The owner word as the mouse in application mode holds it; nothing when it did not answer.
std::optional<DWORD> readOwnerWord(CDeviceUpdate& device, DeviceId mouse) {
    // Targets the mouse in application mode and reads the owner word from data flash at the owner
    // offset of the profile table.
    device.SetTarget(mouse);
    std::array<BYTE, OWNER_ID_SIZE> word{};
    const HID_CMD_PACKET read = readPacket(REGION_DATAFLASH, PROFILE_TABLE_ADDR + PROFILE_TABLE_OWNER_OFFSET,
                                           static_cast<BYTE>(OWNER_ID_SIZE));
    // Up to FLASH_PIECE_ATTEMPTS_MAX reads, and the first one answered wins.
    for (int attempt = 0; attempt < FLASH_PIECE_ATTEMPTS_MAX; ++attempt) {
        // Bytes 2 and 3 give the vendor id and bytes 0 and 1 the product id, combined the same way
        // as makeDeviceId(HID_VID, PID_…) elsewhere.
        if (device.ReadData(read, word))
            return makeDeviceId(platform::getU16(word, 2), platform::getU16(word, 0));
    }
    return std::nullopt;
}

} // namespace

MousePrepareOutcome prepareMouseUpdate(CDeviceUpdate& device, DeviceId mouse,
                                       std::optional<DeviceId> keptOwner) {
    // A boot loader already present takes priority: nothing is sent to an application, and the
    // boot-loader area is not updated.
    if (FindHidDevice(makeDeviceId(device.m_usBootVID, device.m_usBootPID))) {
        const BootLoaderOwnerAnswer owned = identify(device, mouse, keptOwner);
        // A failed id-block read and a wrong owner both refuse, leaving the boot loader untouched.
        if (!owned || !owned.value())
            return MousePrepareOutcome::failed(refusedText(owned, mouse) +
                                               QStringLiteral(" It was left as it was found: unplug it and "
                                                              "update it from its own window."));
        return MousePrepared{MousePrepareResult::BootLoaderWaiting, {}};
    }
    device.SetTarget(mouse);
    // Without a boot loader, the mouse must be present in application mode under its own ids.
    if (!FindHidDevice(mouse))
        return MousePrepareOutcome::failed(
            deviceNotConnectedText(deviceVendorId(mouse), deviceProductId(mouse)));
    const std::optional<DWORD> ownerWord = readOwnerWord(device, mouse);
    if (!ownerWord)
        return MousePrepareOutcome::failed(
            QStringLiteral("The mouse did not answer when its owner id was read. Nothing was changed; "
                           "check its connection and try the update again."));
    // Refused before UpdateLdrom, so a mouse whose owner id does not match leaves this step with
    // nothing written.
    if (mouseOwnerId(*ownerWord, keptOwner) != mouse)
        return MousePrepareOutcome::failed(
            QStringLiteral("The mouse's settings do not name it as %1, so its boot loader would not "
                           "take the update. Nothing was changed: the mouse keeps running its firmware.")
                .arg(idsText(mouse)));
    QString note;
    const LdromUpdate ldrom = device.UpdateLdrom();
    // Matches and Rewritten go on silently. A missing image goes on with a note for the user. An
    // unusable image or a failed rewrite stops before the boot hold, so the mouse keeps running
    // its application.
    switch (ldromUpdateResult(ldrom)) {
    case LdromUpdateResult::Matches:
    case LdromUpdateResult::Rewritten:
        break;
    case LdromUpdateResult::ImageMissing:
        note = QStringLiteral("Boot-loader image %1 is not installed: the mouse keeps its own boot loader.")
                   .arg(ldromImageFileName(firmwareLoader().LdromImageId));
        break;
    case LdromUpdateResult::ImageUnusable:
        return MousePrepareOutcome::failed(
            QStringLiteral("The boot-loader image cannot be used: %1 The mouse was not changed.")
                .arg(ldrom.message()));
    case LdromUpdateResult::Failed:
        return MousePrepareOutcome::failed(
            QStringLiteral("The mouse's boot loader could not be updated. The mouse keeps running its "
                           "firmware; do not unplug it, and try the update again."));
    }
    // The restart is sent only once the owner and boot loader are settled. HandedOver is reported
    // without waiting for the boot loader to appear.
    sendMouseBootHold(device, mouse);
    return MousePrepared{MousePrepareResult::HandedOver, note};
}

namespace {

// One text for a write that stopped: where, and why as the write told it.
QString flashFailureText(const CDeviceUpdate& device, const ImageWriteResult& written, int percent) {
    // Looked up after the write stopped: a missing boot loader means the mouse was unplugged, and
    // that text wins over the write's own stage.
    const bool bootLoaderThere = FindHidDevice(makeDeviceId(device.m_usBootVID, device.m_usBootPID));
    if (!bootLoaderThere)
        return QStringLiteral("The mouse was unplugged while its firmware was written (at %1 %). It has no "
                              "working firmware now: plug it in again, and it waits in its boot loader for "
                              "Update to write the firmware again.")
            .arg(percent);
    // flashMouseFirmware calls this only for a failed write, whose detail() carries the stage.
    // Other keeps this generic reason.
    QString why = QStringLiteral("the boot loader did not take the firmware");
    switch (written.detail()->stage) {
    case ImageWriteStage::Erase:
        why = QStringLiteral("the boot loader did not confirm the erase of the firmware area");
        break;
    case ImageWriteStage::NoReply:
        why = QStringLiteral("the boot loader stopped answering");
        break;
    case ImageWriteStage::NotConfirmed:
        why = QStringLiteral("the boot loader did not confirm a piece as it was sent");
        break;
    case ImageWriteStage::Other:
        break;
    }
    return QStringLiteral("The firmware write stopped at %1 %: %2. The mouse waits in its boot loader; press "
                          "Update to write the firmware again.")
        .arg(percent)
        .arg(why);
}

} // namespace

MouseFlashOutcome flashMouseFirmware(CDeviceUpdate& device, const std::vector<BYTE>& file, DeviceId mouse,
                                     std::optional<DeviceId> keptOwner, bool heldByUs,
                                     std::function<void(int)> progress) {
    // The owner check comes before the file is looked at, so a foreign boot loader is never given
    // the file.
    const BootLoaderOwnerAnswer owned = identify(device, mouse, keptOwner);
    if (!owned || !owned.value()) {
        // The reset is tried first whatever the answer was. Only when it does not go out does the
        // text tell an unreadable id block from a wrong owner.
        if (heldByUs) {
            // Its application was running before the restart that this update asked for; a
            // mouse unplugged meanwhile gets no reset and comes back in its boot loader.
            if (sendMouseResetToApplication(device))
                return MouseFlashOutcome::failed(
                    refusedText(owned, mouse) +
                    QStringLiteral(" It was sent back to its firmware; nothing was written."));
            if (!owned)
                return MouseFlashOutcome::failed(
                    refusedText(owned, mouse) +
                    QStringLiteral(" Nothing was written: the mouse waits in its boot loader, and Update "
                                   "finishes the update."));
            return MouseFlashOutcome::failed(
                refusedText(owned, mouse) +
                QStringLiteral(" Nothing was written, and it could not be sent back to its firmware: it "
                               "waits in its boot loader."));
        }
        // Not restarted by this update: no reset is sent.
        return MouseFlashOutcome::failed(
            refusedText(owned, mouse) +
            QStringLiteral(" It was left as it was found: unplug it and update it "
                           "from its own window."));
    }
    // fileUnusable is set because the file itself is at fault, and trying it again would not help.
    if (checkMouseFirmwareFile(file, mouse) != MouseFileCheck::Accepted)
        return MouseFlashOutcome::failed(QStringLiteral("The firmware file does not fit this mouse."), {},
                                         MouseFlashFault{true});
    // The loader's buffers are process-wide. The file goes in, DecFirmware decodes it using the
    // mouse's ids set on device, and every later path calls Unload, failures included.
    firmwareLoader().APROMBuff = file;
    device.m_usFileVID = deviceVendorId(mouse);
    device.m_usFilePID = deviceProductId(mouse);
    if (!device.DecFirmware(true)) {
        firmwareLoader().Unload();
        return MouseFlashOutcome::failed(
            QStringLiteral("The firmware file could not be prepared for this mouse; "
                           "nothing was written. The mouse waits in its boot loader."),
            {}, MouseFlashFault{true});
    }
    // percent keeps the last progress value so a failure text can say where the write stopped. The
    // lambda holds locals by reference, so m_pProgressWnd is cleared right after the write.
    int percent = 0;
    device.m_pProgressWnd = [&percent, &progress](int now) {
        percent = now;
        if (progress)
            progress(now);
    };
    // Addressed to the boot loader's product id, with the mouse's longer erase pause.
    const ImageWriteResult written =
        device.FlashApplicationImage(device.m_usBootPID, APROM_ERASE_LENGTH, MOUSE_APROM_ERASE_PAUSE_MS);
    device.m_pProgressWnd = nullptr;
    firmwareLoader().Unload();
    // Never a reset into an application that was not written whole. The steps' texts are
    // told once, in one message.
    if (!written)
        return MouseFlashOutcome::failed(flashFailureText(device, written, percent));
    // Waits MOUSE_RESET_PAUSE_MS (100 ms) before the reset. The reset's result is not looked at,
    // and success is returned either way.
    platform::Clock::sleepMs(MOUSE_RESET_PAUSE_MS);
    sendMouseResetToApplication(device);
    return {};
}

// Targets the mouse in application mode and sends the reset packet, with no answer awaited.
void sendMouseBootHold(CDeviceUpdate& device, DeviceId mouse) {
    device.SetTarget(mouse);
    device.SendCommand(resetPacket());
}

// Addressed to the boot loader by its product id.
bool sendMouseResetToApplication(CDeviceUpdate& device) {
    return device.BootReset(device.m_usBootPID);
}

namespace {

bool waitForBootLoader(const CDeviceUpdate& device) {
    constexpr int kStepMs = 100;
    const DeviceId bootLoader = makeDeviceId(device.m_usBootVID, device.m_usBootPID);
    // Polls every 100 ms. waited runs 0, 100 … 5000, so there are up to 51 lookups and about 5.1 s
    // of sleeping before it gives up.
    for (int waited = 0; waited <= MOUSE_BOOT_HOLD_WAIT_MS; waited += kStepMs) {
        if (FindHidDevice(bootLoader))
            return true;
        platform::Clock::sleepMs(kStepMs);
    }
    return false;
}

// The unscrambled body of an accepted file; empty when it cannot be had.
std::vector<BYTE> decodedBody(CDeviceUpdate& device, const std::vector<BYTE>& file, DeviceId mouse) {
    // Same check and decoding as flashMouseFirmware, but APROMData is copied out before Unload. A
    // failed DecFirmware leaves body empty, which the caller reports as FileUnusable.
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
    // An absent boot loader gets the boot hold and a bounded wait. A boot loader already present
    // is read as it is.
    if (!FindHidDevice(makeDeviceId(device.m_usBootVID, device.m_usBootPID))) {
        sendMouseBootHold(device, mouse);
        if (!waitForBootLoader(device))
            return MouseReadBack::NoBootLoader;
    }
    std::vector<BYTE> readBack(body.size());
    bool read = true;
    // Reads pieces of at most FLASH_PIECE_MAX bytes into the matching span of readBack, stopping
    // at the first failed read. For example, with pieces of 64 bytes a 150-byte body is read as
    // 64, 64 and 22 bytes.
    for (std::size_t at = 0; read && at < body.size(); at += FLASH_PIECE_MAX) {
        const std::size_t length = std::min(FLASH_PIECE_MAX, body.size() - at);
        read = device.BootRead(readPacket(REGION_APROM, static_cast<DWORD>(at), static_cast<BYTE>(length)),
                               std::span<BYTE>(readBack).subspan(at, length));
    }
    // Sent before the result is judged, on both the read and unreadable paths. The NoBootLoader
    // path returns earlier without it.
    sendMouseResetToApplication(device);
    if (!read)
        return MouseReadBack::Unreadable;
    // readBack was sized from body, so this compares the whole content byte for byte.
    return readBack == body ? MouseReadBack::Matches : MouseReadBack::Differs;
}
