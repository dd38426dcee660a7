#pragma once

#include "device/block_transfer.h"
#include "device/firmware_step.h"
#include "device/hid_protocol.h"
#include "device/hid_transport.h"
#include "device/id_block.h"
#include "device/kram_table.h"
#include "platform/result.h"

#include <functional>
#include <span>
#include <vector>

#include <QString>
#include <QStringList>

// How a device-information read ended; the pages show their own texts for each failure.
enum class DeviceInfoStatus {
    Read,
    NotFound,    // no device with the target id
    WriteFailed, // the command could not be sent
    NoReply,     // no reply came in time
};
struct DeviceInfoFault {
    DeviceInfoStatus status = DeviceInfoStatus::NotFound;
    int errorCode = 0; // the system's error code of a failed write or read
};
// On success: how many payload bytes the reply carried.
using DeviceInfoRead = Result<std::size_t, DeviceInfoFault>;
// Read for a read that succeeded, else why it failed: for the pages that tell each apart.
DeviceInfoStatus deviceInfoStatus(const DeviceInfoRead& read);

// Why a boot loader did not take a packet. NotSent: it could not be reached, which the
// protocol passes over without a message; the others carry the boot loader's own text.
enum class BootWriteFault { NotSent, NoReply, NotConfirmed };
// What BootWrite gives: reply byte 1 (1 for a confirmed write piece), or why there is none.
using BootWriteResult = Result<int, BootWriteFault>;

// Where an application-image write stopped, for callers that word the reason themselves:
// the erase, a piece the boot loader did not answer or did not confirm, or anything else.
enum class ImageWriteStage { Other, Erase, NoReply, NotConfirmed };
// A failed application-image write: message says where it stopped ("Error Update(%d/%d)!");
// packetText, when there is one, what the boot loader's last packet told before
// ("ERROR: Read fail(%d)!", "Write Verifyed Failed!").
struct ImageWriteFault {
    QString packetText;
    ImageWriteStage stage = ImageWriteStage::Other;
};
using ImageWriteResult = Result<void, ImageWriteFault>;
// The texts of a failed image write in the order the user is told them; empty on success.
QStringList imageWriteTexts(const ImageWriteResult& result);

// The object through which a window talks to one device: one transaction per kind of
// exchange, addressed to the device's boot loaders or to its application-mode target id.
class CDeviceUpdate {
public:
    CDeviceUpdate();
    virtual ~CDeviceUpdate();
    CDeviceUpdate(const CDeviceUpdate&) = delete;
    CDeviceUpdate& operator=(const CDeviceUpdate&) = delete;

    void SetTarget(DeviceId id) {
        m_usTargetVID = deviceVendorId(id);
        m_usTargetPID = deviceProductId(id);
    }
    DeviceId Target() const { return makeDeviceId(m_usTargetVID, m_usTargetPID); }

    // Reads through the boot loaders: the reply must echo the command; cmd[1] bytes are
    // copied from reply byte 2.
    bool BootRead(const HID_CMD_PACKET& cmd, std::span<BYTE> out);
    bool NanoBootRead(const HID_CMD_PACKET& cmd, std::span<BYTE> out);
    // Writes through the boot loaders. A write piece (0xF2) gives 1 when the boot loader
    // confirmed it and echoed the data, else fails with "Write Verifyed Failed!"; other
    // commands give reply byte 1. No reply fails with "ERROR: Read fail(%d)!". A boot loader
    // that cannot be opened or written to fails as NotSent, with no message. Shows nothing.
    BootWriteResult BootWrite(const HID_CMD_PACKET& cmd);
    BootWriteResult NanoBootWrite(const HID_CMD_PACKET& cmd);

    // Transactions with the target in application mode.
    bool GetVersion(const HID_CMD_PACKET& cmd, std::span<BYTE> out);   // 3 bytes from reply byte 1
    bool ReadData(const HID_CMD_PACKET& cmd, std::span<BYTE> out);     // cmd[1] bytes from reply byte 2
    bool Query(const HID_CMD_PACKET& cmd, std::span<BYTE> out);        // cmd[1] bytes from reply byte 1
    bool ReadRegister(const HID_CMD_PACKET& cmd, std::span<BYTE> out); // cmd[2] bytes from reply byte 3
    // The target's firmware version (major << 16 | minor << 8 | patch), the one version read
    // of every window: the request is sent again, bounded as a block's packets are, before the
    // device counts as not answering; cancelled is asked before each resend.
    Result<DWORD> ReadFirmwareVersion(const std::function<bool()>& cancelled = {});
    // Any reply of at least one byte is success; its content is not looked at.
    bool SendCommand(const HID_CMD_PACKET& cmd);

    // The device information (0x05): the whole reply payload, whatever its first byte (the
    // reply is not an echo). info is written only when a reply came.
    DeviceInfoRead ReadDeviceInfo(std::span<BYTE, DEVICE_INFO_SIZE> info);

    // Device macro store (device_update_kram.cpp), on theDeviceMacros and the target, each
    // over one connection through the block routine (block_transfer.h).
    // Reads the head, then the table up to its end but never beyond nBytes (the store's
    // capacity from 0x10000). theDeviceMacros changes only when a table was read (Read,
    // Partial); a failed read (Failed) is told apart from a store without a table (Empty)
    // and from one that a cut write left (Damaged).
    KramRead ReadKramTable(UINT nBytes, const BlockOptions& options = {});
    // The same into out instead of theDeviceMacros, for a worker that hands the list over;
    // serialNumber, where given, receives the serial number of the unit read.
    KramRead ReadKramTable(UINT nBytes, std::vector<DeviceMacro>& out, const BlockOptions& options = {},
                           QString* serialNumber = nullptr);
    // Body first, magic last, no erase and no finish. BadRequest for an empty list or one
    // that cannot be stored; the magic is never written after a failed piece.
    BlockResult WriteKramTable(const BlockOptions& options = {});
    // The whole rewrite: erase the table with its magic, write it, finish (0x07, 500 ms),
    // the finish only when every erase and piece went through. Refused (BadRequest) before
    // the erase when the list does not fit nCapacity.
    BlockResult RewriteKramTable(UINT nCapacity, const BlockOptions& options = {});
    // The same for macros instead of theDeviceMacros.
    BlockResult RewriteKramTable(std::span<const DeviceMacro> macros, UINT nCapacity,
                                 const BlockOptions& options = {});

    // Firmware file (device_update_firmware.cpp). Reads and checks the file, then hands
    // the device over to its boot loader. A failure leaves no file loaded.
    FirmwareStep LoadFirmwareFile(const QString& path, bool bCompareTag = true);
    // The two halves of LoadFirmwareFile: the file alone (no device traffic), then the
    // device: its boot loader's ids, or a fresh boot loader and a reset into it.
    FirmwareStep ReadFirmwareFile(const QString& path, bool bCompareTag);
    FirmwareStep DetectDeviceMode();
    // Checks the loaded file (size; with bCheck the family tag and the target ids) and
    // unscrambles its body. Shows nothing.
    bool DecFirmware(bool bCheck);

    // Boot-loader hand-over (device_update_boot.cpp).
    bool ReadIdPair(WORD& vid, WORD& pid);
    // Whether the Nano100 boot loader gives its id block; the block itself is not kept.
    bool ReadNanoIdBlock();
    // Whether the device waiting in source's boot loader is owner (CheckBootLoaderOwner); sets
    // the target to it when it is.
    BootLoaderOwnerAnswer IdentifyBootLoaderOwner(const IdBlockSource& source, const BootLoaderOwner& owner);
    // Whether the device waiting in the boot loader is vid:pid: the id block's two copies,
    // then the id pair. Sets the target to it when it is.
    BootLoaderOwnerAnswer IdentifyBootLoaderDevice(WORD vid, WORD pid);
    BootLoaderOwnerAnswer IdentifyNanoBootLoaderDevice(WORD vid, WORD pid);
    LdromUpdate UpdateLdrom();
    bool VerifyLdrom4K();
    bool VerifyLdrom8K();
    // The reset that sends a boot loader's device back into its application. The device
    // restarts at once and may not answer: that is no error. True when the reset went out.
    bool BootReset(WORD productId);

    // Application image (device_update_aprom.cpp): check, unscramble, erase and write the
    // loaded file through 0x060B:0x2320 or the Nano100 boot loader; the file is consumed.
    // Shows nothing: a failure carries the texts the caller tells the user (imageWriteTexts).
    ImageWriteResult WriteAprom();
    ImageWriteResult WriteApromNano();
    ImageWriteResult FlashAprom();
    ImageWriteResult FlashApromNano();
    // Erases the application flash through the boot loader bootProductId, waits pauseMs, and
    // writes the unscrambled body piece by piece. eraseLength 0 erases the body's length.
    // For devices whose flash wants another pause than FlashAprom's.
    ImageWriteResult FlashApplicationImage(WORD bootProductId, DWORD eraseLength, int pauseMs);

    // Receives the percentage of an application-image write as it changes.
    std::function<void(int percent)> m_pProgressWnd;

    WORD m_usBootVID = BOOT_VID;
    WORD m_usBootVIDAlt = BOOT_VID_ALT;
    WORD m_usBootPID = BOOT_PID;
    WORD m_usBootPIDNano = BOOT_PID_NANO;
    WORD m_usTargetVID = 0;
    WORD m_usTargetPID = 0;
    WORD m_usFileVID = 0;
    WORD m_usFilePID = 0;
    CHidCmd m_HidCmd;
    int m_nPercent = 0;
    UINT m_nEraseStep = 512;

protected:
    struct Reply {
        bool opened = false;   // a device with the ids was found
        bool written = false;  // the packet went out
        bool answered = false; // and a reply came back
        HID_REPLY_PACKET data{};
        std::size_t received = 0; // payload bytes of the reply
        int errorCode = 0;
    };

    // One exchange: open, write the first 64 bytes of the packet, read one reply, close.
    static Reply Exchange(CHidCmd& connection, WORD vendorId, WORD productId, const HID_CMD_PACKET& cmd);
    // A read exchange: echo required, length bytes from reply offset, never more than the
    // reply carried or out can hold; out is untouched on failure.
    static bool CopyEchoedReply(const Reply& reply, BYTE code, std::size_t offset, std::size_t length,
                                std::span<BYTE> out);

    bool BootReadFrom(WORD vendorId, WORD productId, const HID_CMD_PACKET& cmd, std::span<BYTE> out);
    // One packet on a connection of its own.
    BootWriteResult BootWriteTo(WORD vendorId, WORD productId, const HID_CMD_PACKET& cmd);
    // One packet of an image on the connection held for all of it, sent again as a block's
    // packets are when it gets no reply or is not confirmed.
    static BootWriteResult BootWriteTo(BlockTransfer& bootLoader, const HID_CMD_PACKET& cmd);
    // What BootWrite gives for the reply (answered false: none came).
    static BootWriteResult BootWriteAnswer(const HID_CMD_PACKET& cmd, bool answered,
                                           const HID_REPLY_PACKET& reply, std::size_t received,
                                           int errorCode);
};
