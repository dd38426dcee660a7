#include "device/device_update.h"
#include "device/kram_table.h"
#include "platform/byte_order.h"
#include "platform/clock.h"

#include <algorithm>
#include <vector>

namespace {

// Sends one packet until the device answers, a bounded number of times.
bool sendWithResends(CDeviceUpdate& device, const HID_CMD_PACKET& packet) {
    for (int attempt = 0; attempt < FLASH_PIECE_ATTEMPTS_MAX; ++attempt) {
        if (device.SendCommand(packet))
            return true;
    }
    return false;
}

// Reads [0, end) from 0x10000 in pieces; the bytes read count from the start.
std::size_t readTablePrefix(CDeviceUpdate& device, std::span<BYTE> buffer, std::size_t end, bool& lastOk) {
    std::size_t position = 0;
    while (position < end) {
        const auto length = static_cast<BYTE>(std::min<std::size_t>(end - position, FLASH_PIECE_MAX));
        lastOk = device.ReadData(
            readPacket(REGION_DATAFLASH, static_cast<DWORD>(KRAM_TABLE_ADDR + position), length),
            buffer.subspan(position, length));
        if (!lastOk)
            break;
        position += length;
    }
    return position;
}

} // namespace

bool CDeviceUpdate::ReadKramTable(UINT nBytes) {
    const std::size_t capacity = std::min(nBytes, KRAM_BUFFER_SIZE);
    std::vector<BYTE> buffer(KRAM_BUFFER_SIZE, 0);

    // The head first, so that the second pass reads only the table's own length.
    bool lastOk = true;
    const std::size_t headRead = readTablePrefix(*this, buffer, KRAM_READ_HEAD_SIZE, lastOk);
    if (headRead < KRAM_READ_HEAD_SIZE || platform::getU32(buffer, 0) != KRAM_MAGIC)
        return false;
    const DWORD count = platform::getU32(buffer, 4);
    if (count > KRAM_MAX_MACROS)
        return false;
    // Offsets 0 to 28 are in the head; a table of 29 or 30 macros is read up to the capacity.
    std::size_t end = capacity;
    if (count != 0 && count < KRAM_MAX_MACROS - 1)
        end = std::min<std::size_t>(platform::getU32(buffer, 8 + 4 * std::size_t{count}), capacity);

    std::fill(buffer.begin(), buffer.end(), BYTE{0});
    lastOk = true;
    const std::size_t valid = readTablePrefix(*this, buffer, end, lastOk);

    std::vector<DeviceMacro> macros;
    const KramParseStatus status = parseKramTable(std::span<const BYTE>(buffer).first(valid), macros);
    if (status == KramParseStatus::NoMagic || status == KramParseStatus::BadCount)
        return false;
    theDeviceMacros = std::move(macros);
    return lastOk && status == KramParseStatus::Complete;
}

bool CDeviceUpdate::WriteKramTable() {
    if (theDeviceMacros.empty() || kramWriteProblem(theDeviceMacros, KRAM_BUFFER_SIZE))
        return false;
    const std::vector<BYTE> image = buildKramImage(theDeviceMacros);
    for (const FlashPiece& piece : flashPieces(static_cast<DWORD>(image.size()))) {
        const auto bytes = std::span<const BYTE>(image).subspan(piece.offset, piece.length);
        const DWORD address = KRAM_TABLE_ADDR + KRAM_MAGIC_SIZE + piece.offset;
        if (!sendWithResends(*this, writePacket(REGION_DATAFLASH, address, bytes)))
            return false; // without its magic the store reads as empty, never as half a table
    }
    BYTE magic[KRAM_MAGIC_SIZE];
    platform::putU32(magic, 0, KRAM_MAGIC);
    return sendWithResends(*this, writePacket(REGION_DATAFLASH, KRAM_TABLE_ADDR, magic));
}

bool CDeviceUpdate::RewriteKramTable(UINT nCapacity) {
    if (kramWriteProblem(theDeviceMacros, nCapacity))
        return false;
    const UINT eraseStep = m_nEraseStep != 0 ? m_nEraseStep : KRAM_ERASE_STEP;
    for (const DWORD address : kramEraseAddresses(GetKramTableSize(), eraseStep)) {
        if (!sendWithResends(*this, erasePacket(REGION_DATAFLASH, eraseStep, address)))
            return false;
        platform::Clock::sleepMs(erasePauseMs(eraseStep));
    }
    const bool written = theDeviceMacros.empty() || WriteKramTable();
    const bool finished = SendCommand(commandPacket(HIDCMD_APPLY));
    platform::Clock::sleepMs(KRAM_PAUSE_AFTER_FINISH_MS);
    return written && finished;
}
