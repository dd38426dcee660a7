/*
 * Runs each transaction of CDeviceUpdate as one HID exchange. Exchange opens the device by vendor
 * and product id, writes one packet, reads one reply and closes, recording in a Reply how far it
 * got. Read transactions hand that Reply to CopyEchoedReply, which requires the reply to echo the
 * command code and copies a fixed window of its bytes. Boot-loader writes turn the reply into a
 * BootWriteResult through BootWriteAnswer. The application-mode reads reuse the member connection
 * m_HidCmd; boot-loader calls, SendCommand and ReadDeviceInfo open a connection of their own.
 */
#include "device/device_update.h"

#include <algorithm>
#include <array>

#include <QStringList>

CDeviceUpdate::CDeviceUpdate() = default;

CDeviceUpdate::~CDeviceUpdate() {
    m_HidCmd.m_Io.Close();
}

// The flags are set in order, so answered implies written and written implies opened; errorCode is
// taken only from a failed write or read, and stays 0 when the open fails.
CDeviceUpdate::Reply CDeviceUpdate::Exchange(CHidCmd& connection, WORD vendorId, WORD productId,
                                             const HID_CMD_PACKET& cmd) {
    Reply reply;
    // Every return path closes the connection, including a failed open.
    if (!connection.m_Io.Open(vendorId, productId)) {
        connection.m_Io.Close();
        return reply;
    }
    reply.opened = true;
    DWORD sent = 0;
    if (!connection.WriteReport(cmd, sent)) {
        reply.errorCode = connection.LastError();
        connection.m_Io.Close();
        return reply;
    }
    reply.written = true;
    DWORD got = 0;
    const bool read = connection.ReadReport(reply.data, got);
    // The connection is closed before the reply is judged, so a short or failed read still leaves
    // nothing open.
    connection.m_Io.Close();
    // The device restarts under other ids; whatever takes its place must be found afresh.
    if (cmd[0] == HIDCMD_RESET)
        ForgetHidDevicePath(makeDeviceId(vendorId, productId));
    // A read of zero bytes counts as no answer, which also keeps the subtraction below from
    // wrapping.
    if (!read || got == 0) {
        reply.errorCode = connection.LastError();
        return reply;
    }
    reply.answered = true;
    // got counts one byte more than the payload: a 65-byte read gives received 64.
    reply.received = got - 1;
    return reply;
}

// Example: GetVersion uses offset 1 and length 3, so it needs received of at least 4 and an out of
// at least 3 bytes. ReadData with cmd[1] of 255 and offset 2 is cut to 62 bytes and then needs
// received of at least 64.
bool CDeviceUpdate::CopyEchoedReply(const Reply& reply, BYTE code, std::size_t offset, std::size_t length,
                                    std::span<BYTE> out) {
    if (!reply.answered || !replyEchoes(reply.data, reply.received, code))
        return false;
    // The packet carries 64 bytes; a reply too short for the data it must carry fails.
    length = std::min(length, HID_REPLY_PACKET_SIZE - offset);
    if (reply.received < offset + length || out.size() < length)
        return false;
    std::copy_n(reply.data.begin() + static_cast<std::ptrdiff_t>(offset), length, out.begin());
    return true;
}

// Each boot-loader read opens its own connection and copies cmd[1] bytes starting at reply byte 2.
bool CDeviceUpdate::BootReadFrom(WORD vendorId, WORD productId, const HID_CMD_PACKET& cmd,
                                 std::span<BYTE> out) {
    CHidCmd connection;
    return CopyEchoedReply(Exchange(connection, vendorId, productId, cmd), cmd[0], 2, cmd[1], out);
}

BootWriteResult CDeviceUpdate::BootWriteTo(WORD vendorId, WORD productId, const HID_CMD_PACKET& cmd) {
    CHidCmd connection;
    const Reply reply = Exchange(connection, vendorId, productId, cmd);
    // Only a packet that went out and got no answer is told: one that could not be sent
    // fails quietly, like the other transactions.
    if (!reply.written)
        return BootWriteResult::failed({}, {}, BootWriteFault::NotSent);
    return BootWriteAnswer(cmd, reply.answered, reply.data, reply.received, reply.errorCode);
}

BootWriteResult CDeviceUpdate::BootWriteTo(BlockTransfer& bootLoader, const HID_CMD_PACKET& cmd) {
    // Tells Send whether a reply counts as taken: a write piece must pass bootWriteConfirmed, and
    // any other command needs a nonzero reply byte 1.
    const auto accepted = [&cmd](const HID_REPLY_PACKET& reply, std::size_t received) {
        if (cmd[0] == HIDCMD_WRITE)
            return bootWriteConfirmed(reply, received, cmd);
        return received >= 2 && reply[1] != 0;
    };
    HID_REPLY_PACKET reply{};
    std::size_t received = 0;
    const BlockResult sent = bootLoader.Send(cmd, accepted, reply, received);
    // A boot loader that cannot be opened fails quietly, like the other transactions.
    if (sent.fault == BlockFault::NotConnected)
        return BootWriteResult::failed({}, {}, BootWriteFault::NotSent);
    // A Refused reply did come back but failed accepted; BootWriteAnswer then gives "Write
    // Verifyed Failed!" for a write piece, or 0 from reply byte 1 otherwise.
    const bool answered = sent.fault == BlockFault::None || sent.fault == BlockFault::Refused;
    return BootWriteAnswer(cmd, answered, reply, received, sent.errorCode);
}

BootWriteResult CDeviceUpdate::BootWriteAnswer(const HID_CMD_PACKET& cmd, bool answered,
                                               const HID_REPLY_PACKET& reply, std::size_t received,
                                               int errorCode) {
    if (!answered)
        return BootWriteResult::failed(QStringLiteral("ERROR: Read fail(%1)!").arg(errorCode), {},
                                       BootWriteFault::NoReply);
    if (cmd[0] == HIDCMD_WRITE) {
        if (bootWriteConfirmed(reply, received, cmd))
            return 1;
        return BootWriteResult::failed(QStringLiteral("Write Verifyed Failed!"), {},
                                       BootWriteFault::NotConfirmed);
    }
    // A reply shorter than 2 payload bytes gives 0; FlashApplicationImage reads 0 from the erase
    // as a flash that was not erased.
    return received >= 2 ? int{reply[1]} : 0;
}

// The boot loader's packet text, when present, comes before the message that says where the write
// stopped.
QStringList imageWriteTexts(const ImageWriteResult& result) {
    if (result.ok())
        return {};
    QStringList texts;
    if (!result.detail()->packetText.isEmpty())
        texts << result.detail()->packetText;
    texts << result.message();
    return texts;
}

bool CDeviceUpdate::BootRead(const HID_CMD_PACKET& cmd, std::span<BYTE> out) {
    return BootReadFrom(m_usBootVID, m_usBootPID, cmd, out);
}

// Same boot vendor id as BootRead, with the Nano100 boot loader's product id.
bool CDeviceUpdate::NanoBootRead(const HID_CMD_PACKET& cmd, std::span<BYTE> out) {
    return BootReadFrom(m_usBootVID, m_usBootPIDNano, cmd, out);
}

BootWriteResult CDeviceUpdate::BootWrite(const HID_CMD_PACKET& cmd) {
    return BootWriteTo(m_usBootVID, m_usBootPID, cmd);
}

BootWriteResult CDeviceUpdate::NanoBootWrite(const HID_CMD_PACKET& cmd) {
    return BootWriteTo(m_usBootVID, m_usBootPIDNano, cmd);
}

bool CDeviceUpdate::GetVersion(const HID_CMD_PACKET& cmd, std::span<BYTE> out) {
    return CopyEchoedReply(Exchange(m_HidCmd, m_usTargetVID, m_usTargetPID, cmd), cmd[0], 1, 3, out);
}

Result<DWORD> CDeviceUpdate::ReadFirmwareVersion(const std::function<bool()>& cancelled) {
    std::array<BYTE, 3> version{};
    // Up to FLASH_PIECE_ATTEMPTS_MAX requests; cancelled is not asked before the first one, so a
    // cancel stops only the resends.
    for (int attempt = 0; attempt < FLASH_PIECE_ATTEMPTS_MAX; ++attempt) {
        if (attempt > 0 && cancelled && cancelled())
            return Result<DWORD>::failed(QStringLiteral("The version read was cancelled."));
        if (GetVersion(commandPacket(HIDCMD_GET_VERSION), version))
            return versionFromBytes(version[0], version[1], version[2]);
    }
    return Result<DWORD>::failed(
        QStringLiteral("The device %1 did not answer when its firmware version was read.")
            .arg(deviceIdsText(m_usTargetVID, m_usTargetPID)));
}

bool CDeviceUpdate::ReadData(const HID_CMD_PACKET& cmd, std::span<BYTE> out) {
    return CopyEchoedReply(Exchange(m_HidCmd, m_usTargetVID, m_usTargetPID, cmd), cmd[0], 2, cmd[1], out);
}

bool CDeviceUpdate::Query(const HID_CMD_PACKET& cmd, std::span<BYTE> out) {
    return CopyEchoedReply(Exchange(m_HidCmd, m_usTargetVID, m_usTargetPID, cmd), cmd[0], 1, cmd[1], out);
}

bool CDeviceUpdate::ReadRegister(const HID_CMD_PACKET& cmd, std::span<BYTE> out) {
    return CopyEchoedReply(Exchange(m_HidCmd, m_usTargetVID, m_usTargetPID, cmd), cmd[0], 3, cmd[2], out);
}

// Uses a connection of its own rather than m_HidCmd.
bool CDeviceUpdate::SendCommand(const HID_CMD_PACKET& cmd) {
    CHidCmd connection;
    return Exchange(connection, m_usTargetVID, m_usTargetPID, cmd).answered;
}

DeviceInfoStatus deviceInfoStatus(const DeviceInfoRead& read) {
    return read.ok() ? DeviceInfoStatus::Read : read.detail()->status;
}

DeviceInfoRead CDeviceUpdate::ReadDeviceInfo(std::span<BYTE, DEVICE_INFO_SIZE> info) {
    CHidCmd connection;
    const Reply reply = Exchange(connection, m_usTargetVID, m_usTargetPID, commandPacket(HIDCMD_READ_INFO));
    // The three checks follow the order of Exchange's flags, so each failure names the first stage
    // that did not complete.
    if (!reply.opened)
        return DeviceInfoRead::failed(deviceNotConnectedText(m_usTargetVID, m_usTargetPID), {},
                                      {DeviceInfoStatus::NotFound, 0});
    if (!reply.written)
        return DeviceInfoRead::failed(
            QStringLiteral("The device information request could not be sent (error %1).")
                .arg(reply.errorCode),
            {}, {DeviceInfoStatus::WriteFailed, reply.errorCode});
    if (!reply.answered)
        return DeviceInfoRead::failed(
            QStringLiteral("The device did not answer the device information request (error %1).")
                .arg(reply.errorCode),
            {}, {DeviceInfoStatus::NoReply, reply.errorCode});
    // A short reply leaves the rest zero, never bytes of an earlier one.
    std::copy(reply.data.begin(), reply.data.end(), info.begin());
    // On success the value is the payload byte count, which may be less than DEVICE_INFO_SIZE.
    return reply.received;
}
