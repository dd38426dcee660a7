#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "device/kram_table.h"
#include "device/ldrom_images.h"
#include "platform/byte_order.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

// Offsets of the ids in the boot loaders' records.
constexpr std::size_t ID_BLOCK_PRODUCT = 0;
constexpr std::size_t ID_BLOCK_VENDOR = 2;
constexpr std::size_t ID_BLOCK_COPY_PRODUCT = 2044;
constexpr std::size_t ID_BLOCK_COPY_VENDOR = 2046;
constexpr std::size_t SMALL_ID_BLOCK_PRODUCT = 508;
constexpr std::size_t SMALL_ID_BLOCK_VENDOR = 510;
static_assert(ID_BLOCK_COPY_VENDOR + 2 <= ID_BLOCK_SIZE);
static_assert(SMALL_ID_BLOCK_VENDOR + 2 <= NANO_ID_BLOCK_SIZE && NANO_ID_BLOCK_SIZE == ALT_ID_BLOCK_SIZE);

// A boot loader that has just come up may miss a report; a read is asked again a few times.
constexpr int ID_READ_ATTEMPTS_MAX = 3;

// Reads a data-flash record in pieces; stops at the first piece that still fails.
template <typename Read>
bool readRecord(DWORD address, std::span<BYTE> out, Read read) {
    std::fill(out.begin(), out.end(), BYTE{0});
    for (const FlashPiece& piece : flashPieces(static_cast<DWORD>(out.size()))) {
        bool ok = false;
        for (int attempt = 0; attempt < ID_READ_ATTEMPTS_MAX && !ok; ++attempt)
            ok = read(readPacket(REGION_DATAFLASH, address + piece.offset, piece.length),
                      out.subspan(piece.offset, piece.length));
        if (!ok)
            return false;
    }
    return true;
}

bool namesDevice(std::span<const BYTE> record, std::size_t vendorAt, std::size_t productAt, WORD vid,
                 WORD pid) {
    return platform::getU16(record, vendorAt) == vid && platform::getU16(record, productAt) == pid;
}

} // namespace

bool CDeviceUpdate::ReadIdBlock(std::span<BYTE, ID_BLOCK_SIZE> block) {
    return readRecord(ID_BLOCK_ADDR, block,
                      [this](const HID_CMD_PACKET& cmd, std::span<BYTE> out) { return BootRead(cmd, out); });
}

bool CDeviceUpdate::ReadIdPair(WORD& vid, WORD& pid) {
    std::array<BYTE, ID_PAIR_SIZE> pair{};
    const bool ok = BootRead(readPacket(REGION_DATAFLASH, ID_PAIR_ADDR, ID_PAIR_SIZE), pair);
    pid = platform::getU16(pair, 0);
    vid = platform::getU16(pair, 2);
    return ok;
}

bool CDeviceUpdate::ReadNanoIdBlock() {
    return readRecord(
        NANO_ID_BLOCK_ADDR, firmwareLoader().NanoIdBlock,
        [this](const HID_CMD_PACKET& cmd, std::span<BYTE> out) { return NanoBootRead(cmd, out); });
}

bool CDeviceUpdate::ReadAltIdBlock() {
    return readRecord(ALT_ID_BLOCK_ADDR, firmwareLoader().AltIdBlock,
                      [this](const HID_CMD_PACKET& cmd, std::span<BYTE> out) {
                          return BootReadFrom(m_usBootVIDAlt, m_usBootPID, cmd, out);
                      });
}

BootLoaderIdentity CDeviceUpdate::IdentifyBootLoaderDevice(WORD vid, WORD pid) {
    std::array<BYTE, ID_BLOCK_SIZE> block{};
    if (!ReadIdBlock(block))
        return BootLoaderIdentity::Unreadable;
    bool matches = namesDevice(block, ID_BLOCK_VENDOR, ID_BLOCK_PRODUCT, vid, pid) ||
                   namesDevice(block, ID_BLOCK_COPY_VENDOR, ID_BLOCK_COPY_PRODUCT, vid, pid);
    if (!matches) {
        WORD pairVid = 0;
        WORD pairPid = 0;
        matches = ReadIdPair(pairVid, pairPid) && pairVid == vid && pairPid == pid;
    }
    if (!matches)
        return BootLoaderIdentity::OtherDevice;
    SetTarget(makeDeviceId(vid, pid));
    return BootLoaderIdentity::Matches;
}

BootLoaderIdentity CDeviceUpdate::IdentifyNanoBootLoaderDevice(WORD vid, WORD pid) {
    if (!ReadNanoIdBlock())
        return BootLoaderIdentity::Unreadable;
    if (!namesDevice(firmwareLoader().NanoIdBlock, SMALL_ID_BLOCK_VENDOR, SMALL_ID_BLOCK_PRODUCT, vid, pid))
        return BootLoaderIdentity::OtherDevice;
    SetTarget(makeDeviceId(vid, pid));
    return BootLoaderIdentity::Matches;
}

FirmwareStep CDeviceUpdate::DetectDeviceMode() {
    const QString otherDevice =
        QStringLiteral(
            "The device waiting in its boot loader is not %1, the device the firmware file is for. "
            "Unplug it and try again.")
            .arg(deviceIdsText(m_usFileVID, m_usFilePID));
    const QString unreadable = bootLoaderUnreadableText();

    if (FindHidDevice(makeDeviceId(m_usBootVID, m_usBootPID))) {
        switch (IdentifyBootLoaderDevice(m_usFileVID, m_usFilePID)) {
        case BootLoaderIdentity::Matches:
            return FirmwareStep::success();
        case BootLoaderIdentity::OtherDevice:
            return FirmwareStep::failure(otherDevice);
        case BootLoaderIdentity::Unreadable:
            return FirmwareStep::failure(unreadable);
        }
    }
    if (FindHidDevice(makeDeviceId(m_usBootVIDAlt, m_usBootPID))) {
        if (!ReadAltIdBlock())
            return FirmwareStep::failure(unreadable);
        if (!namesDevice(firmwareLoader().AltIdBlock, SMALL_ID_BLOCK_VENDOR, SMALL_ID_BLOCK_PRODUCT,
                         m_usFileVID, m_usFilePID))
            return FirmwareStep::failure(otherDevice);
        SetTarget(makeDeviceId(m_usFileVID, m_usFilePID));
        return FirmwareStep::success();
    }

    // The device runs its application: it gets its boot loader checked and restarts into it.
    SetTarget(makeDeviceId(m_usFileVID, m_usFilePID));
    if (!FindHidDevice(Target())) {
        // The Nano100 boot loader is identified when the write starts.
        if (FindHidDevice(makeDeviceId(m_usBootVID, m_usBootPIDNano)))
            return FirmwareStep::success();
        return FirmwareStep::failure(deviceNotConnectedText(m_usFileVID, m_usFilePID));
    }
    const LdromUpdate ldrom = UpdateLdrom();
    QString note;
    switch (ldrom.result) {
    case LdromUpdateResult::Matches:
    case LdromUpdateResult::Rewritten:
        break;
    case LdromUpdateResult::ImageMissing:
        note = QStringLiteral("Boot-loader image %1 is not installed: the device keeps its own boot loader.")
                   .arg(ldromImageFileName(firmwareLoader().LdromImageId));
        break;
    case LdromUpdateResult::ImageUnusable:
        return FirmwareStep::failure(
            QStringLiteral("The boot-loader image cannot be used: %1 The device was not changed.")
                .arg(ldrom.detail));
    case LdromUpdateResult::Failed:
        return FirmwareStep::failure(
            QStringLiteral("The device's boot loader could not be updated. The device keeps running its "
                           "application; do not unplug it, and try the update again."));
    }
    // The device restarts into its boot loader at once and need not answer.
    SendCommand(resetPacket());
    return FirmwareStep::success(note);
}

LdromUpdate CDeviceUpdate::UpdateLdrom() {
    const LdromImageChoice choice = ldromImageForProduct(m_usTargetPID);
    const LdromImageLoad image = LoadLdromResource(choice);
    if (image.status == LdromImageStatus::Missing)
        return {LdromUpdateResult::ImageMissing, image.path};
    if (image.status == LdromImageStatus::Unusable)
        return {LdromUpdateResult::ImageUnusable, image.detail};

    const bool eightK = choice.layout.base == LDROM_LAYOUT_8K.base;
    const auto verify = [this, eightK] { return eightK ? VerifyLdrom8K() : VerifyLdrom4K(); };
    if (verify())
        return {LdromUpdateResult::Matches, image.path};

    const std::vector<BYTE>& bytes = firmwareLoader().LdromImage;
    const auto sendBounded = [this](const HID_CMD_PACKET& packet) {
        for (int attempt = 0; attempt < FLASH_PIECE_ATTEMPTS_MAX; ++attempt) {
            if (SendCommand(packet))
                return true;
        }
        return false;
    };
    constexpr int LDROM_PASSES_MAX = 6;
    for (int pass = 0; pass < LDROM_PASSES_MAX; ++pass) {
        if (!sendBounded(erasePacket(REGION_LDROM, choice.layout.eraseLength, choice.layout.eraseAddress)))
            return {LdromUpdateResult::Failed, image.path};
        platform::Clock::sleepMs(choice.layout.pauseAfterEraseMs);
        for (const FlashPiece& piece : flashPieces(static_cast<DWORD>(bytes.size()))) {
            const auto data = std::span<const BYTE>(bytes).subspan(piece.offset, piece.length);
            // A device that stops answering is not going to take the next pass either.
            if (!sendBounded(writePacket(REGION_LDROM, choice.layout.base + piece.offset, data)))
                return {LdromUpdateResult::Failed, image.path};
        }
        if (verify())
            return {LdromUpdateResult::Rewritten, image.path};
    }
    return {LdromUpdateResult::Failed, image.path};
}

namespace {

// Reads the boot loader's flash back and compares it with the image; a piece that cannot
// be read is a mismatch.
bool verifyLdrom(CDeviceUpdate& device, DWORD base, DWORD size) {
    FirmwareLoader& loader = firmwareLoader();
    const auto readBack = std::span<BYTE>(loader.LdromReadBack).first(size);
    std::fill(readBack.begin(), readBack.end(), BYTE{0});
    const std::vector<BYTE>& image = loader.LdromImage;
    if (image.empty() || image.size() > size)
        return false;
    for (const FlashPiece& piece : flashPieces(size)) {
        if (!device.ReadData(readPacket(REGION_LDROM, base + piece.offset, piece.length),
                             readBack.subspan(piece.offset, piece.length)))
            return false;
    }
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
    return Exchange(connection, m_usBootVID, productId, resetPacket()).opened;
}
