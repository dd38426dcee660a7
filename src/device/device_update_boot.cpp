/*
 * Moves a device between its application and its boot loaders, and finds out which device a
 * waiting boot loader belongs to. DetectDeviceMode looks for the main boot loader, then the
 * alternate vendor id, then the application itself; in that last case it brings the boot loader's
 * flash up to date through UpdateLdrom and resets the device into it. The Identify methods read an
 * id block, or the id pair, through a boot loader and change the target only on a positive answer,
 * so later transactions address the device identified. UpdateLdrom and verifyLdrom share the
 * firmware loader's LdromImage and LdromReadBack buffers.
 */
#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "device/id_block.h"
#include "device/kram_table.h"
#include "device/ldrom_images.h"
#include "platform/byte_order.h"
#include "platform/clock.h"

#include <algorithm>

// Both outputs are set even when the read fails; CopyEchoedReply then leaves pair zeroed, so vid
// and pid both come out 0.
bool CDeviceUpdate::ReadIdPair(WORD& vid, WORD& pid) {
    std::array<BYTE, ID_PAIR_SIZE> pair{};
    const bool ok = BootRead(readPacket(REGION_DATAFLASH, ID_PAIR_ADDR, ID_PAIR_SIZE), pair);
    pid = platform::getU16(pair, 0);
    vid = platform::getU16(pair, 2);
    return ok;
}

bool CDeviceUpdate::ReadNanoIdBlock() {
    // The source is copied so that its boot loader follows the current m_usBootVID and
    // m_usBootPIDNano.
    IdBlockSource source = NANO_ID_BLOCK_SOURCE;
    source.bootLoader = makeDeviceId(m_usBootVID, m_usBootPIDNano);
    std::array<BYTE, NANO_ID_BLOCK_SIZE> block{};
    return ReadIdBlockFrom(source, block).ok();
}

BootLoaderOwnerAnswer CDeviceUpdate::IdentifyBootLoaderOwner(const IdBlockSource& source,
                                                             const BootLoaderOwner& owner) {
    // A failed answer means the block could not be read; a false value means it names another
    // device. Only a true value moves the target.
    const BootLoaderOwnerAnswer owned = CheckBootLoaderOwner(source, owner);
    if (owned && owned.value())
        SetTarget(owner.id);
    return owned;
}

BootLoaderOwnerAnswer CDeviceUpdate::IdentifyBootLoaderDevice(WORD vid, WORD pid) {
    IdBlockSource source = ID_BLOCK_SOURCE;
    source.bootLoader = makeDeviceId(m_usBootVID, m_usBootPID);
    const DeviceId device = makeDeviceId(vid, pid);
    BootLoaderOwnerAnswer owned = IdentifyBootLoaderOwner(source, {device});
    // The id-pair fallback runs only when the id block was read and named someone else; a read
    // failure is returned unchanged.
    if (owned && !owned.value()) {
        // A boot loader whose id block names no one may still keep the device's id pair.
        WORD pairVid = 0;
        WORD pairPid = 0;
        if (ReadIdPair(pairVid, pairPid) && pairVid == vid && pairPid == pid) {
            owned = true;
            SetTarget(device);
        }
    }
    return owned;
}

BootLoaderOwnerAnswer CDeviceUpdate::IdentifyNanoBootLoaderDevice(WORD vid, WORD pid) {
    IdBlockSource source = NANO_ID_BLOCK_SOURCE;
    source.bootLoader = makeDeviceId(m_usBootVID, m_usBootPIDNano);
    // The Nano100 check matches on the owner word and has no id-pair fallback.
    return IdentifyBootLoaderOwner(source, {makeDeviceId(vid, pid), OwnerRule::OwnerWord});
}

FirmwareStep CDeviceUpdate::DetectDeviceMode() {
    const QString otherDevice =
        QStringLiteral(
            "The device waiting in its boot loader is not %1, the device the firmware file is for. "
            "Unplug it and try again.")
            .arg(deviceIdsText(m_usFileVID, m_usFilePID));
    const QString unreadable = bootLoaderUnreadableText();

    // The main boot loader is tried first, so when both boot loaders are present the alternate
    // vendor id is never looked at.
    if (FindHidDevice(makeDeviceId(m_usBootVID, m_usBootPID))) {
        const BootLoaderOwnerAnswer owned = IdentifyBootLoaderDevice(m_usFileVID, m_usFilePID);
        if (!owned)
            return FirmwareStep::failed(unreadable);
        if (!owned.value())
            return FirmwareStep::failed(otherDevice);
        return FirmwareStep(QString());
    }
    if (FindHidDevice(makeDeviceId(m_usBootVIDAlt, m_usBootPID))) {
        IdBlockSource source = ALT_ID_BLOCK_SOURCE;
        source.bootLoader = makeDeviceId(m_usBootVIDAlt, m_usBootPID);
        const BootLoaderOwnerAnswer owned =
            IdentifyBootLoaderOwner(source, {makeDeviceId(m_usFileVID, m_usFilePID), OwnerRule::OwnerWord});
        if (!owned)
            return FirmwareStep::failed(unreadable);
        if (!owned.value())
            return FirmwareStep::failed(otherDevice);
        return FirmwareStep(QString());
    }

    // The device runs its application: it gets its boot loader checked and restarts into it.
    SetTarget(makeDeviceId(m_usFileVID, m_usFilePID));
    if (!FindHidDevice(Target())) {
        // The Nano100 boot loader is identified when the write starts.
        if (FindHidDevice(makeDeviceId(m_usBootVID, m_usBootPIDNano)))
            return FirmwareStep(QString());
        return FirmwareStep::failed(deviceNotConnectedText(m_usFileVID, m_usFilePID));
    }
    // Only Matches, Rewritten and ImageMissing go on to the reset; the other outcomes return
    // before it, so the device keeps running its application.
    const LdromUpdate ldrom = UpdateLdrom();
    QString note;
    switch (ldromUpdateResult(ldrom)) {
    case LdromUpdateResult::Matches:
    case LdromUpdateResult::Rewritten:
        break;
    case LdromUpdateResult::ImageMissing:
        note = QStringLiteral("Boot-loader image %1 is not installed: the device keeps its own boot loader.")
                   .arg(ldromImageFileName(firmwareLoader().LdromImageId));
        break;
    case LdromUpdateResult::ImageUnusable:
        return FirmwareStep::failed(
            QStringLiteral("The boot-loader image cannot be used: %1 The device was not changed.")
                .arg(ldrom.message()));
    case LdromUpdateResult::Failed:
        return FirmwareStep::failed(
            QStringLiteral("The device's boot loader could not be updated. The device keeps running its "
                           "application; do not unplug it, and try the update again."));
    }
    // The device restarts into its boot loader at once and need not answer.
    SendCommand(resetPacket());
    return FirmwareStep(note);
}

LdromUpdate CDeviceUpdate::UpdateLdrom() {
    // The image is chosen by the target's product id, which DetectDeviceMode has just set to the
    // file's ids.
    const LdromImageChoice choice = ldromImageForProduct(m_usTargetPID);
    const LdromImageLoad image = LoadLdromResource(choice);
    if (!image)
        return LdromUpdate::failed(image.message(), image.context(),
                                   ldromImageStatus(image) == LdromImageStatus::Missing
                                       ? LdromUpdateFault::ImageMissing
                                       : LdromUpdateFault::ImageUnusable);
    const auto failed = [&image] {
        return LdromUpdate::failed(QStringLiteral("The boot loader did not take the image."), image.value(),
                                   LdromUpdateFault::Failed);
    };

    // Any layout whose base differs from LDROM_LAYOUT_8K's is verified as the 4K one.
    const bool eightK = choice.layout.base == LDROM_LAYOUT_8K.base;
    const auto verify = [this, eightK] { return eightK ? VerifyLdrom8K() : VerifyLdrom4K(); };
    // A boot loader that already matches is never erased.
    if (verify())
        return LdromUpdated::Matches;

    // Erase, pause and pieces, without a finishing command: the read-back decides.
    BlockWritePlan plan;
    plan.steps.emplace_back(BlockErase{REGION_LDROM, choice.layout.eraseLength, choice.layout.eraseAddress,
                                       choice.layout.pauseAfterEraseMs});
    plan.steps.emplace_back(BlockPieces{REGION_LDROM, choice.layout.base, firmwareLoader().LdromImage});
    constexpr int LDROM_PASSES_MAX = 6;
    // Each pass erases and writes again, then reads back; at most 6 passes run before the update
    // counts as failed.
    for (int pass = 0; pass < LDROM_PASSES_MAX; ++pass) {
        // A device that stops answering is not going to take the next pass either.
        if (!WriteBlock(Target(), plan))
            return failed();
        if (verify())
            return LdromUpdated::Rewritten;
    }
    return failed();
}

LdromUpdateResult ldromUpdateResult(const LdromUpdate& update) {
    if (update)
        return update.value() == LdromUpdated::Matches ? LdromUpdateResult::Matches
                                                       : LdromUpdateResult::Rewritten;
    switch (*update.detail()) {
    case LdromUpdateFault::ImageMissing:
        return LdromUpdateResult::ImageMissing;
    case LdromUpdateFault::ImageUnusable:
        return LdromUpdateResult::ImageUnusable;
    case LdromUpdateFault::Failed:
        break;
    }
    return LdromUpdateResult::Failed;
}

namespace {

// Reads the boot loader's flash back and compares it with the image; a piece that cannot
// be read is a mismatch.
bool verifyLdrom(CDeviceUpdate& device, DWORD base, DWORD size) {
    FirmwareLoader& loader = firmwareLoader();
    // Requires LdromReadBack to hold at least size bytes; clearing it first keeps bytes of an
    // earlier read from matching.
    const auto readBack = std::span<BYTE>(loader.LdromReadBack).first(size);
    std::fill(readBack.begin(), readBack.end(), BYTE{0});
    const std::vector<BYTE>& image = loader.LdromImage;
    if (image.empty() || image.size() > size)
        return false;
    if (!ReadBlock(device.Target(), REGION_LDROM, base, readBack))
        return false;
    // Only the image's own length is compared; the rest of the region is read but not checked.
    return std::equal(image.begin(), image.end(), readBack.begin());
}

} // namespace

bool CDeviceUpdate::VerifyLdrom4K() {
    return verifyLdrom(*this, LDROM_4K_BASE, LDROM_4K_SIZE);
}

bool CDeviceUpdate::VerifyLdrom8K() {
    return verifyLdrom(*this, LDROM_8K_BASE, LDROM_8K_SIZE);
}

bool CDeviceUpdate::BootReset(WORD productId) {
    CHidCmd connection;
    // Success needs only the packet to go out, because the device restarts at once and may never
    // reply.
    return Exchange(connection, m_usBootVID, productId, resetPacket()).written;
}
