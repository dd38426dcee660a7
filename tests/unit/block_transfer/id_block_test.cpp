/*
 * Checks how an owner device id is read out of an identity block and when a block names a given
 * device, then reads whole blocks back through each boot loader. ownerIdAt reads one
 * product-then-vendor id at an offset. idBlockNames looks at the copies at the start and at the
 * block's later copy offset (2044 for 4096- and 2048-byte blocks, 508 for 512-byte ones).
 * ReadIdBlockFrom pulls a block in read pieces from a simulated device whose flash the test has
 * filled. TransferBench supplies the simulator, the scaled clock and the record of packets the
 * device received.
 */
#include "device/id_block.h"
#include "transfer_bench.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using blocktest::idOf;
using blocktest::TransferBench;
using ::testing::HasSubstr;

constexpr DeviceId kBleNumPad = makeDeviceId(HID_VID, PID_BLE_NUMPAD);

// Fills the block with 0xFF so every other byte looks erased, then writes the owner as two 16-bit
// values, product id first and vendor id two bytes later. A later copy offset can then be tested
// alone.
std::vector<BYTE> blockWithOwner(std::size_t size, std::size_t offset, DeviceId owner) {
    std::vector<BYTE> block(size, 0xFF);
    platform::putU16(block, offset, deviceProductId(owner));
    platform::putU16(block, offset + 2, deviceVendorId(owner));
    return block;
}

TEST(OwnerId, ProductIdFirstThenVendorId) {
    const std::vector<BYTE> head = {0x01, 0xE0, 0x6C, 0x1C};
    // The four bytes are taken as product id then vendor id, and together they name kBleNumPad.
    EXPECT_EQ(ownerIdAt(head, 0), kBleNumPad);
    // A mouse's owner word at 2044: (VID << 16) | PID stored little-endian.
    std::vector<BYTE> table(PROFILE_TABLE_SIZE, 0);
    platform::putU32(table, OWNER_ID_PROFILE_OFFSET, 0x1C6CC802);
    EXPECT_EQ(ownerIdAt(table, OWNER_ID_PROFILE_OFFSET), makeDeviceId(HID_VID, PID_JOSTREL));
    // An id needs four bytes from the offset. Offset 1 of a 4-byte head leaves only three, offset
    // 5 lies past the end, and an empty block has none, so each gives nullopt rather than a
    // partial id.
    EXPECT_EQ(ownerIdAt(head, 1), std::nullopt);
    EXPECT_EQ(ownerIdAt(head, 5), std::nullopt);
    EXPECT_EQ(ownerIdAt({}, 0), std::nullopt);
}

TEST(OwnerId, EitherCopyNamesTheOwner) {
    struct Case {
        const char* what;
        std::vector<BYTE> block;
        bool names;
    };
    const DeviceId other = makeDeviceId(HID_VID, PID_NUMPAD);
    // Offset 508 counts as a copy only in a 512-byte block, so the same id there in a 4096-byte
    // block names nothing. An erased block or one too short for either copy names no device.
    const Case cases[] = {
        {"4096 bytes, first copy", blockWithOwner(ID_BLOCK_SIZE, 0, kBleNumPad), true},
        {"4096 bytes, copy at 2044", blockWithOwner(ID_BLOCK_SIZE, 2044, kBleNumPad), true},
        {"4096 bytes, id at 508 is no copy", blockWithOwner(ID_BLOCK_SIZE, 508, kBleNumPad), false},
        {"2048-byte profile table, copy at 2044", blockWithOwner(PROFILE_TABLE_SIZE, 2044, kBleNumPad), true},
        {"512 bytes, first copy", blockWithOwner(NANO_ID_BLOCK_SIZE, 0, kBleNumPad), true},
        {"512 bytes, copy at 508", blockWithOwner(NANO_ID_BLOCK_SIZE, 508, kBleNumPad), true},
        {"another device", blockWithOwner(ID_BLOCK_SIZE, 0, other), false},
        {"erased", std::vector<BYTE>(ID_BLOCK_SIZE, 0xFF), false},
        {"too short for either copy", {0x01, 0xE0, 0x6C}, false},
        {"4096 bytes, another owner at 2044 outweighs the start",
         [] {
             // The later copy names another device and the start names kBleNumPad, yet the result
             // is false: when the copy at 2044 holds an owner, it decides over the start.
             auto block = blockWithOwner(ID_BLOCK_SIZE, 2044, makeDeviceId(HID_VID, PID_NUMPAD));
             platform::putU16(block, 0, PID_BLE_NUMPAD);
             platform::putU16(block, 2, HID_VID);
             return block;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(idBlockNames(c.block, kBleNumPad), c.names);
    }
}

// A Harvex's table starts with its tag (VID << 16) | (PID + 1), which reads as the HarvexPro's
// id: only the owner at 2044 may name the mouse, or a HarvexPro firmware file would be written
// into a Harvex.
TEST(OwnerId, AMouseTagIsNoOwner) {
    struct Case {
        WORD mouse;
        WORD lookalike;
    };
    const Case cases[] = {{PID_HARVEX, PID_HARVEXPRO}, {PID_HARVEXPRO, PID_HARVEX3389}};
    for (const Case& c : cases) {
        std::vector<BYTE> block(ID_BLOCK_SIZE, 0xFF);
        platform::putU32(block, 0, static_cast<DWORD>(HID_VID) << 16 | static_cast<DWORD>(c.mouse + 1));
        platform::putU16(block, 2044, c.mouse);
        platform::putU16(block, 2046, HID_VID);
        EXPECT_TRUE(idBlockNames(block, makeDeviceId(HID_VID, c.mouse))) << std::hex << c.mouse;
        EXPECT_FALSE(idBlockNames(block, makeDeviceId(HID_VID, c.lookalike))) << std::hex << c.mouse;
    }
}

TEST(IdBlockRead, ThroughEveryBootLoaderInPieces) {
    struct Case {
        const char* what;
        devsim::Product product;
        devsim::Mode mode;
        IdBlockSource source;
        std::size_t ownerOffset;
        std::size_t pieces;
    };
    // The read counts match pieces of up to 56 bytes. 4096 is 73 full pieces plus an 8-byte tail,
    // which makes 74, and 512 is 9 full pieces plus 8 bytes, which makes 10.
    const Case cases[] = {
        {"4096 bytes through 0x060B:0x2320", devsim::Product::NumPad, devsim::Mode::BootLoader,
         ID_BLOCK_SOURCE, 2044, 74},
        {"4096 bytes through 0x060B:0xE000", devsim::Product::BleNumPad, devsim::Mode::NanoBootLoader,
         NANO_ID_BLOCK_4K_SOURCE, 0, 74},
        {"512 bytes through 0x060B:0xE000", devsim::Product::Zephyk, devsim::Mode::NanoBootLoader,
         NANO_ID_BLOCK_SOURCE, 508, 10},
        {"512 bytes through 0x0483:0x2320", devsim::Product::Zephyk, devsim::Mode::AltBootLoader,
         ALT_ID_BLOCK_SOURCE, 508, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferBench bench;
        devsim::Device& device = bench.simulator().addDevice(c.product, c.mode);
        const std::vector<BYTE> stored = blockWithOwner(c.source.size, c.ownerOffset, idOf(c.product));
        device.eraseFlash(REGION_DATAFLASH, c.source.address, c.source.size);
        device.writeFlash(REGION_DATAFLASH, c.source.address, stored);

        std::vector<BYTE> block(c.source.size);
        // The block buffer is sized to the source, as ReadIdBlockFrom expects. Only HIDCMD_READ
        // packets are counted, so any other exchange does not change the piece count.
        const BlockResult result = ReadIdBlockFrom(c.source, block);
        ASSERT_TRUE(result) << result.message.toStdString();
        EXPECT_EQ(block, stored);
        EXPECT_TRUE(idBlockNames(block, idOf(c.product)));
        EXPECT_EQ(bench.sent(HIDCMD_READ).size(), c.pieces);
    }
}

TEST(IdBlockRead, WithoutItsBootLoaderOrIntoAWrongBufferNothingIsRead) {
    TransferBench bench;
    bench.simulator().addDevice(devsim::Product::BleNumPad); // in application mode
    // The device stays in application mode, so the boot loader a source needs is absent. The
    // buffer is pre-filled with 7 to show that a failed read leaves it unchanged.
    std::vector<BYTE> block(ID_BLOCK_SIZE, 7);
    const BlockResult absent = ReadIdBlockFrom(NANO_ID_BLOCK_4K_SOURCE, block);
    EXPECT_EQ(absent.fault, BlockFault::NotConnected);
    // The failure message names the USB ids of the boot loader that was looked for.
    EXPECT_THAT(absent.message.toStdString(), HasSubstr("0x060B:0xE000"));
    // A 512-byte source given the 4096-byte buffer is refused as a bad request. Neither failure
    // sends a single packet.
    EXPECT_EQ(ReadIdBlockFrom(NANO_ID_BLOCK_SOURCE, block).fault, BlockFault::BadRequest);
    EXPECT_EQ(block, std::vector<BYTE>(ID_BLOCK_SIZE, 7));
    EXPECT_TRUE(bench.sent().empty());
}

} // namespace
