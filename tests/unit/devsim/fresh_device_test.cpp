#include "devsim/profile_table.h"
#include "devsim_test_support.h"
#include "platform/byte_order.h"

#include <gmock/gmock.h>

namespace devsim::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

using Bytes = std::vector<std::uint8_t>;

Bytes readThrough(Link& link, DWORD address, DWORD length) {
    Bytes bytes;
    for (const auto& piece : flashPieces(length)) {
        const auto reply = link.exchange(readPacket(REGION_DATAFLASH, address + piece.offset, piece.length));
        EXPECT_TRUE(replyEchoes(reply.payload(), 64, HIDCMD_READ));
        bytes.insert(bytes.end(), reply.report.begin() + 3, reply.report.begin() + 3 + piece.length);
    }
    return bytes;
}

std::uint32_t settingsWord(const Bytes& table, std::size_t slot, std::size_t offset) {
    return platform::getU32(table, slot * 512 + 4 + offset);
}

// A new mouse's table reads as valid to its own page: every slot carries the model's tag
// and the default record; its boot loader finds the owner at 2044.
TEST_F(DevsimTest, AMousesProfileTableCarriesItsTagAndTheOwnerAtTheEnd) {
    const struct {
        Product product;
        std::uint32_t tag;
    } cases[] = {
        {Product::Jostrel, 0x1C6CC803},
        {Product::Harvex, 0x1C6CC805},
        {Product::HarvexPro, 0x1C6CC806},
        {Product::Harvex3389, 0x1C6CC807},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(productName(c.product)));
        Device& mouse = simulator.addDevice(c.product);
        Link link = vendorLink(mouse);
        const Bytes table = readThrough(link, PROFILE_TABLE_ADDR, PROFILE_TABLE_SIZE);
        for (std::size_t slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(platform::getU32(table, slot * 512), c.tag);
            EXPECT_EQ(settingsWord(table, slot, 0), 2u);     // polling-rate index
            EXPECT_EQ(settingsWord(table, slot, 36), 2u);    // lift-off code
            EXPECT_EQ(settingsWord(table, slot, 40), 0u);    // angle snapping
            EXPECT_EQ(settingsWord(table, slot, 44), 1u);    // wheel acceleration
            EXPECT_EQ(settingsWord(table, slot, 68), 2000u); // DPI of stage 5
            EXPECT_EQ(settingsWord(table, slot, 216), 2000u);
            EXPECT_EQ(settingsWord(table, slot, 228), 1u); // double-click protection
        }
        EXPECT_THAT(Bytes(table.begin() + 240, table.begin() + 512), Each(0xFF)); // a tail as never written

        // The boot loader's id block is the table: its head is the tag, the owner is at 2044.
        mouse.setMode(Mode::BootLoader);
        ASSERT_TRUE(mouse.waitForMode(Mode::BootLoader, kPatience));
        Link boot = vendorLink(mouse);
        const Bytes idBlock = readThrough(boot, ID_BLOCK_ADDR, ID_BLOCK_SIZE);
        EXPECT_EQ(Bytes(idBlock.begin(), idBlock.begin() + PROFILE_TABLE_SIZE), table);
        const auto ids = applicationIds(c.product);
        EXPECT_EQ(platform::getU16(idBlock, 2044), ids.productId);
        EXPECT_EQ(platform::getU16(idBlock, 2046), ids.vendorId);
        mouse.unplug(); // the next mouse's boot loader has the same ids
    }
}

TEST_F(DevsimTest, SettingTheIdRecordsOfAMouseLeavesItsTable) {
    Device& mouse = simulator.addDevice(Product::HarvexPro);
    const auto head = mouse.readFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, 2044);
    mouse.setIdRecords({HID_VID, PID_JOSTREL});
    EXPECT_EQ(mouse.readFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, 2044), head);
    EXPECT_THAT(mouse.readFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR + 2044, 4),
                ElementsAre(0x02, 0xC8, 0x6C, 0x1C));
}

// Layer 2 shares its address with the id block, which names the NumPad only at 2044.
TEST_F(DevsimTest, ANewNumPadHasBothLayersErased) {
    Device& numPad = simulator.addDevice(Product::NumPad);
    Link link = vendorLink(numPad);
    EXPECT_THAT(readThrough(link, NUMPAD_LAYER1_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE), Each(0xFF));
    EXPECT_THAT(readThrough(link, NUMPAD_LAYER2_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE), Each(0xFF));
    EXPECT_THAT(readThrough(link, ID_BLOCK_ADDR + 2044, 4), ElementsAre(0x01, 0xC0, 0x6C, 0x1C));
}

} // namespace
} // namespace devsim::testing
