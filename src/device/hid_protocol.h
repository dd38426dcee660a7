#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The request-and-reply protocol that every device of the family speaks over the 64-byte
// payloads of its vendor HID collection.

// Vendor id in the low half, product id in the high half.
using DeviceId = std::uint32_t;
constexpr DeviceId makeDeviceId(WORD vendorId, WORD productId) {
    return static_cast<DeviceId>(productId) << 16 | vendorId;
}
constexpr WORD deviceVendorId(DeviceId id) {
    return static_cast<WORD>(id & 0xFFFF);
}
constexpr WORD deviceProductId(DeviceId id) {
    return static_cast<WORD>(id >> 16);
}

inline constexpr WORD HID_VID = 0x1C6C;
inline constexpr WORD BOOT_VID = 0x060B;
inline constexpr WORD BOOT_VID_ALT = 0x0483;
inline constexpr WORD BOOT_PID = 0x2320;
inline constexpr WORD BOOT_PID_NANO = 0xE000;

inline constexpr WORD PID_DORLANITE = 0xA002;
inline constexpr WORD PID_NUMPAD = 0xC001;
inline constexpr WORD PID_BLE_NUMPAD = 0xE001;
inline constexpr WORD PID_MARROWIN = 0xE000;
inline constexpr WORD PID_ZEPHYK = 0xE002;
inline constexpr WORD PID_JOSTREL = 0xC802;
inline constexpr WORD PID_HARVEX = 0xC804;
inline constexpr WORD PID_HARVEXPRO = 0xC805;
inline constexpr WORD PID_HARVEX3389 = 0xC806;

// Sizes on the wire.
inline constexpr std::size_t HID_CMD_PACKET_SIZE = 64;
inline constexpr std::size_t HID_REPLY_PACKET_SIZE = 64;
// Senders hand the transport a 68-byte buffer, of which the first 64 bytes go out.
inline constexpr std::size_t HID_CMD_BUFFER_SIZE = 68;
inline constexpr std::size_t FLASH_PIECE_HEADER_SIZE = 8;
inline constexpr std::size_t FLASH_PIECE_MAX = 56;
static_assert(FLASH_PIECE_HEADER_SIZE + FLASH_PIECE_MAX == HID_CMD_PACKET_SIZE);
static_assert(HID_CMD_BUFFER_SIZE >= HID_CMD_PACKET_SIZE);

using HID_CMD_PACKET = std::array<BYTE, HID_CMD_BUFFER_SIZE>;
using HID_REPLY_PACKET = std::array<BYTE, HID_REPLY_PACKET_SIZE>;

// Command codes.
inline constexpr BYTE HIDCMD_READ_INFO = 0x05;
inline constexpr BYTE HIDCMD_LED = 0x06;
inline constexpr BYTE HIDCMD_APPLY = 0x07;
inline constexpr BYTE HIDCMD_BATTERY = 0x08;
inline constexpr BYTE HIDCMD_GET_LAYER = 0x0B;
inline constexpr BYTE HIDCMD_SET_LAYER = 0x0C;
inline constexpr BYTE HIDCMD_GET_LED_MODE = 0x0D;
inline constexpr BYTE HIDCMD_SET_LED_MODE = 0x0E;
inline constexpr BYTE HIDCMD_MOUSE_COMMIT = 0xDF;
inline constexpr BYTE HIDCMD_GET_VERSION = 0xF0;
inline constexpr BYTE HIDCMD_ERASE = 0xF1;
inline constexpr BYTE HIDCMD_WRITE = 0xF2;
inline constexpr BYTE HIDCMD_READ = 0xF3;
inline constexpr BYTE HIDCMD_RESET = 0xF4;
inline constexpr BYTE HIDCMD_GET_REG = 0xF5;
inline constexpr BYTE HIDCMD_SET_REG = 0xF6;

// LED switch command: byte 1 selects reading or setting; the set packet is 8 bytes long.
inline constexpr BYTE LED_READ = 0;
inline constexpr BYTE LED_SET = 1;
inline constexpr std::size_t LED_COUNT = 6;
inline constexpr std::size_t LED_SET_PACKET_SIZE = 2 + LED_COUNT;
inline constexpr BYTE LED_STATE_OFF = 0;
inline constexpr BYTE LED_STATE_ON = 1;
inline constexpr BYTE LED_STATE_CONTROL_OFF = 2;

// Flash regions.
inline constexpr BYTE REGION_LDROM = 1;
inline constexpr BYTE REGION_APROM = 2;
inline constexpr BYTE REGION_DATAFLASH = 3;
inline constexpr BYTE REGION_SPLIT_LAYOUT = 4;

inline constexpr DWORD APROM_MAX_SIZE = 0x1F000;

// Device flash address map.
inline constexpr DWORD KEYMAP_BLOCK_ADDR = 0xC000;
inline constexpr DWORD FULL_REPROGRAM_BLOCK_SIZE = 4193;
inline constexpr DWORD KEYPAD_REPROGRAM_BLOCK_SIZE = 938;
inline constexpr DWORD SPLIT_REPROGRAM_BLOCK_SIZE = 3313;
inline constexpr DWORD KRAM_TABLE_ADDR = 0x10000;
inline constexpr DWORD NUMPAD_LAYER1_ADDR = 0x1E800;
inline constexpr DWORD NUMPAD_LAYER2_ADDR = 0x1F000;
inline constexpr DWORD PROFILE_TABLE_ADDR = 0x1F000;
inline constexpr DWORD PROFILE_TABLE_SIZE = 2048;
inline constexpr DWORD ID_BLOCK_ADDR = 0x1F000;
inline constexpr DWORD ID_BLOCK_SIZE = 4096;
inline constexpr DWORD NANO_ID_BLOCK_ADDR = 0x1EA00;
inline constexpr DWORD NANO_ID_BLOCK_SIZE = 512;
inline constexpr DWORD ID_PAIR_ADDR = 0x7FFC;
inline constexpr DWORD ID_PAIR_SIZE = 4;
inline constexpr DWORD ALT_ID_BLOCK_ADDR = 0x1001DE00;
inline constexpr DWORD ALT_ID_BLOCK_SIZE = 512;
inline constexpr DWORD LDROM_4K_BASE = 0x100000;
inline constexpr DWORD LDROM_4K_SIZE = 4096;
inline constexpr DWORD LDROM_8K_BASE = 0x10000000;
inline constexpr DWORD LDROM_8K_SIZE = 8192;

// Where an id block names the application it belongs to: u16 product id at the offset, u16
// vendor id two bytes later. Every id block has a copy at its start; the 512-byte blocks a
// second one at their end, the 4096-byte block one in the last word of its first half (the
// mice's profile table).
inline constexpr std::size_t OWNER_ID_HEAD_OFFSET = 0;
inline constexpr std::size_t OWNER_ID_SMALL_BLOCK_OFFSET = 508;
inline constexpr std::size_t OWNER_ID_PROFILE_OFFSET = 2044;
inline constexpr std::size_t OWNER_ID_SIZE = 4;
static_assert(OWNER_ID_SMALL_BLOCK_OFFSET + OWNER_ID_SIZE == NANO_ID_BLOCK_SIZE);
static_assert(OWNER_ID_SMALL_BLOCK_OFFSET + OWNER_ID_SIZE == ALT_ID_BLOCK_SIZE);
static_assert(OWNER_ID_PROFILE_OFFSET + OWNER_ID_SIZE == PROFILE_TABLE_SIZE);
static_assert(PROFILE_TABLE_SIZE <= ID_BLOCK_SIZE);

// The reply to HIDCMD_READ_INFO: the whole payload.
inline constexpr std::size_t DEVICE_INFO_SIZE = HID_REPLY_PACKET_SIZE;

// The split keyboard keeps its three layers at (layer index + 5) x 4096 of region 4.
constexpr DWORD splitLayerAddress(int layerIndex) {
    return static_cast<DWORD>(layerIndex + 5) * 4096;
}

// Mouse registers.
inline constexpr BYTE MOUSEREG_DPI_STAGE = 0x07;
inline constexpr BYTE MOUSEREG_PROFILE = 0x1C;
inline constexpr BYTE MOUSEREG_1F = 0x1F;
inline constexpr BYTE MOUSE_REGISTER_SIZE = 4;

// Packet builders. Every packet starts cleared to 0.
HID_CMD_PACKET commandPacket(BYTE code, BYTE argument = 0);
HID_CMD_PACKET erasePacket(BYTE region, DWORD length, DWORD address);
HID_CMD_PACKET writePacket(BYTE region, DWORD address, std::span<const BYTE> piece);
HID_CMD_PACKET readPacket(BYTE region, DWORD address, BYTE length);
HID_CMD_PACKET resetPacket();
HID_CMD_PACKET getRegisterPacket(BYTE reg);
HID_CMD_PACKET setRegisterPacket(BYTE reg, DWORD value);
HID_CMD_PACKET ledSetPacket(const std::array<BYTE, LED_COUNT>& states);

// The piece rule: a block of N bytes travels in pieces of min(remaining, 56).
struct FlashPiece {
    DWORD offset = 0;
    BYTE length = 0;
};
std::vector<FlashPiece> flashPieces(DWORD total);
constexpr DWORD flashPieceCount(DWORD total) {
    return static_cast<DWORD>((total + FLASH_PIECE_MAX - 1) / FLASH_PIECE_MAX);
}
static_assert(flashPieceCount(FULL_REPROGRAM_BLOCK_SIZE) == 75);
static_assert(flashPieceCount(KEYPAD_REPROGRAM_BLOCK_SIZE) == 17);
static_assert(flashPieceCount(SPLIT_REPROGRAM_BLOCK_SIZE) == 60);

// Reply checks. received counts payload bytes of the reply.
// A read exchange counts only when byte 0 echoes the command.
bool replyEchoes(std::span<const BYTE> reply, std::size_t received, BYTE code);
// A boot loader confirms a write piece with a non-zero status and the piece repeated from byte 2.
bool bootWriteConfirmed(std::span<const BYTE> reply, std::size_t received, const HID_CMD_PACKET& command);

// Pause after erasing length bytes of the macro store or through the Nano100 boot loader.
constexpr int erasePauseMs(DWORD length) {
    return static_cast<int>((length / 2048 + 1) * 40);
}
static_assert(erasePauseMs(512) == 40);
static_assert(erasePauseMs(126976) == 2520);

// How often one packet of a block transfer is sent again after it got no reply or was
// refused, before the transfer fails: a device that went away must not keep the caller in
// the loop.
inline constexpr int FLASH_PIECE_RESENDS_MAX = 4;
inline constexpr int FLASH_PIECE_ATTEMPTS_MAX = 1 + FLASH_PIECE_RESENDS_MAX;

// A data block's write sequence: erase, pause, pieces, finishing command, pause.
struct BlockWriteSequence {
    BYTE region = REGION_DATAFLASH;
    DWORD eraseLength = 0;
    DWORD eraseAddress = 0;
    int pauseAfterEraseMs = 0;
    DWORD writeAddress = 0;
    BYTE finishCode = HIDCMD_APPLY;
    int pauseAfterFinishMs = 0;
};

inline constexpr BlockWriteSequence FULL_REPROGRAM_SEQUENCE{
    REGION_DATAFLASH, FULL_REPROGRAM_BLOCK_SIZE, KEYMAP_BLOCK_ADDR, 200, KEYMAP_BLOCK_ADDR, HIDCMD_APPLY, 0};
inline constexpr BlockWriteSequence BLE_NUMPAD_SEQUENCE{REGION_DATAFLASH,
                                                        KEYPAD_REPROGRAM_BLOCK_SIZE,
                                                        KEYMAP_BLOCK_ADDR,
                                                        200,
                                                        KEYMAP_BLOCK_ADDR,
                                                        HIDCMD_APPLY,
                                                        0};
inline constexpr BlockWriteSequence PROFILE_TABLE_SEQUENCE{REGION_DATAFLASH,
                                                           PROFILE_TABLE_SIZE,
                                                           PROFILE_TABLE_ADDR,
                                                           40,
                                                           PROFILE_TABLE_ADDR,
                                                           HIDCMD_MOUSE_COMMIT,
                                                           500};
// layerIndex 0 or 1.
BlockWriteSequence numPadLayerSequence(int layerIndex);
// layerIndex 0 to 2; the erase always covers the block length from address 0.
BlockWriteSequence splitLayerSequence(int layerIndex);

// Boot-loader (LDROM) layouts.
struct LdromLayout {
    DWORD eraseLength = 0;
    DWORD eraseAddress = 0;
    int pauseAfterEraseMs = 0;
    DWORD base = 0; // where the pieces are written and read back
};
inline constexpr LdromLayout LDROM_LAYOUT_4K{LDROM_4K_SIZE, 0, 80, LDROM_4K_BASE};
inline constexpr LdromLayout LDROM_LAYOUT_8K{LDROM_8K_SIZE, LDROM_8K_BASE, 160, LDROM_8K_BASE};

// Application image through the 0x060B:0x2320 boot loader: fixed erase, two pauses.
inline constexpr DWORD APROM_ERASE_LENGTH = 0x10000;
inline constexpr int APROM_ERASE_PAUSE_MS = 1320;
inline constexpr int APROM_ERASE_SETTLE_MS = 400;

// Versions: major << 16 | minor << 8 | patch, shown as "%X.%X%X".
constexpr DWORD versionFromBytes(BYTE major, BYTE minor, BYTE patch) {
    return static_cast<DWORD>(major) << 16 | static_cast<DWORD>(minor) << 8 | patch;
}
std::string formatVersion(DWORD version);
