/*
 * Builds the 68-byte command buffers of the HID protocol and checks replies. Every builder starts
 * from commandPacket, which zeroes the buffer and sets bytes 0 and 1, then places region, lengths,
 * addresses or data at fixed offsets. flashPieces splits a block into the 56-byte pieces that
 * writePacket carries after its 8-byte header, and bootWriteConfirmed compares a boot loader's
 * reply with such a packet.
 */
#include "device/hid_protocol.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <cstdio>

HID_CMD_PACKET commandPacket(BYTE code, BYTE argument) {
    HID_CMD_PACKET packet{};
    packet[0] = code;
    packet[1] = argument;
    return packet;
}

HID_CMD_PACKET erasePacket(BYTE region, DWORD length, DWORD address) {
    HID_CMD_PACKET packet = commandPacket(HIDCMD_ERASE, region);
    platform::putU32(packet, 4, length);
    platform::putU32(packet, 8, address);
    return packet;
}

HID_CMD_PACKET writePacket(BYTE region, DWORD address, std::span<const BYTE> piece) {
    // A longer piece is cut to 56 bytes; byte 1 carries the length actually copied, which
    // bootWriteConfirmed reads back.
    const std::size_t length = std::min(piece.size(), FLASH_PIECE_MAX);
    HID_CMD_PACKET packet = commandPacket(HIDCMD_WRITE, static_cast<BYTE>(length));
    packet[2] = region;
    platform::putU32(packet, 4, address);
    std::copy_n(piece.begin(), length, packet.begin() + FLASH_PIECE_HEADER_SIZE);
    return packet;
}

HID_CMD_PACKET readPacket(BYTE region, DWORD address, BYTE length) {
    HID_CMD_PACKET packet = commandPacket(HIDCMD_READ, std::min<BYTE>(length, FLASH_PIECE_MAX));
    packet[2] = region;
    platform::putU32(packet, 4, address);
    return packet;
}

HID_CMD_PACKET resetPacket() {
    return commandPacket(HIDCMD_RESET, 0x01);
}

HID_CMD_PACKET getRegisterPacket(BYTE reg) {
    HID_CMD_PACKET packet = commandPacket(HIDCMD_GET_REG, reg);
    packet[2] = MOUSE_REGISTER_SIZE;
    return packet;
}

HID_CMD_PACKET setRegisterPacket(BYTE reg, DWORD value) {
    HID_CMD_PACKET packet = commandPacket(HIDCMD_SET_REG, reg);
    packet[2] = MOUSE_REGISTER_SIZE;
    platform::putU32(packet, 3, value);
    return packet;
}

HID_CMD_PACKET ledSetPacket(const std::array<BYTE, LED_COUNT>& states) {
    HID_CMD_PACKET packet = commandPacket(HIDCMD_LED, LED_SET);
    std::copy(states.begin(), states.end(), packet.begin() + 2);
    return packet;
}

std::vector<FlashPiece> flashPieces(DWORD total) {
    std::vector<FlashPiece> pieces;
    pieces.reserve(flashPieceCount(total));
    for (DWORD offset = 0; offset < total;) {
        // For example, 938 bytes give 16 pieces of 56 and a last piece of 42 at offset 896; a
        // total of 0 gives no pieces.
        const auto length = static_cast<BYTE>(std::min<DWORD>(total - offset, FLASH_PIECE_MAX));
        pieces.push_back({offset, length});
        offset += length;
    }
    return pieces;
}

bool replyEchoes(std::span<const BYTE> reply, std::size_t received, BYTE code) {
    return received >= 1 && !reply.empty() && reply[0] == code;
}

bool bootWriteConfirmed(std::span<const BYTE> reply, std::size_t received, const HID_CMD_PACKET& command) {
    const std::size_t length = std::min<std::size_t>(command[1], FLASH_PIECE_MAX);
    // The reply must hold bytes 0 and 1 plus the echoed piece, so a 56-byte piece needs at least
    // 58 bytes; a zero status in byte 1 fails.
    if (received < 2 + length || reply.size() < 2 + length || reply[1] == 0)
        return false;
    return std::equal(reply.begin() + 2, reply.begin() + 2 + static_cast<std::ptrdiff_t>(length),
                      command.begin() + FLASH_PIECE_HEADER_SIZE);
}

BlockWriteSequence numPadLayerSequence(int layerIndex) {
    const DWORD address = layerIndex == 0 ? NUMPAD_LAYER1_ADDR : NUMPAD_LAYER2_ADDR;
    // Layer 0 uses 0x1E800 and any other index 0x1F000, for both erase and write.
    return {REGION_DATAFLASH, KEYPAD_REPROGRAM_BLOCK_SIZE, address, 40, address, HIDCMD_APPLY, 500};
}

BlockWriteSequence splitLayerSequence(int layerIndex) {
    return {REGION_SPLIT_LAYOUT,
            SPLIT_REPROGRAM_BLOCK_SIZE,
            0,
            0,
            splitLayerAddress(layerIndex),
            HIDCMD_APPLY,
            500};
}

std::string formatVersion(DWORD version) {
    char text[16];
    // Minor and patch print in hex without separator or padding: 0x010203 shows as "1.23", and
    // 0x010A0B as "1.AB".
    std::snprintf(text, sizeof text, "%X.%X%X", (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                  version & 0xFF);
    return text;
}
