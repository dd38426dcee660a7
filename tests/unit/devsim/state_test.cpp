/*
 * Tests Simulator::saveState and loadState. Saving writes one folder per device, named by its
 * vendor and product ids in hex, with "-2" appended for a second device of the same product. Each
 * folder holds device.txt, region files and a file per named block. Loading restores every saved
 * field and throws std::runtime_error naming the faulty file or key, without applying the rest. A
 * hand-written description changes only the keys it names, and a block file is used only where its
 * region has no file and its length matches.
 */
#include "devsim/named_blocks.h"
#include "devsim/state_files.h"
#include "devsim_test_support.h"

#include <cstdio>
#include <fstream>

#include <gmock/gmock.h>

namespace devsim::testing {
namespace {

using ::testing::HasSubstr;

using Bytes = std::vector<std::uint8_t>;

// Byte i is seed + 13i modulo 256, for example 1, 14, 27 for seed 1, so patterns with different
// seeds differ.
Bytes pattern(std::size_t length, std::uint8_t seed) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return bytes;
}

Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders first so a test can lay out a state folder before anything has been
// saved.
void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Compares field by field so that a failure names the field that did not come back.
void expectSameState(const DeviceState& a, const DeviceState& b) {
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.bootLoader, b.bootLoader);
    EXPECT_EQ(a.firmwareVersion, b.firmwareVersion);
    EXPECT_EQ(a.versionAfterFlash, b.versionAfterFlash);
    EXPECT_EQ(a.flash, b.flash);
    EXPECT_EQ(a.leds, b.leds);
    EXPECT_EQ(a.battery, b.battery);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.ledMode, b.ledMode);
    EXPECT_EQ(a.registers, b.registers);
    EXPECT_EQ(a.info, b.info);
    EXPECT_EQ(a.finishCount, b.finishCount);
}

class DevsimState : public ::testing::Test {
protected:
    TempFolder folder;
    // Each test gets its own temporary folder; state is the state folder inside it, which some
    // tests fill by hand.
    std::string state = folder / "state";
};

TEST_F(DevsimState, SaveAndLoadRoundTrip) {
    std::vector<DeviceState> saved;
    {
        // The first simulator lives in its own scope, so it and its devices are gone before the
        // second one, on another bus folder, loads the state.
        Simulator simulator(folder / "bus1");
        Device& keyboard = simulator.addDevice(Product::Zephyk);
        keyboard.setFirmwareVersion(0x010203);
        keyboard.setVersionAfterFlash(0x010300);
        keyboard.setLeds({1, 2, 0, 1, 2, 0});
        keyboard.setBattery(42);
        keyboard.setLayer(1);
        keyboard.setLedMode(1);
        keyboard.setRegister(0x1F, 0xDEADBEEF);
        auto info = keyboard.infoBlock();
        info[0] = 105;
        keyboard.setInfoBlock(info);
        keyboard.setBootLoader(Mode::AltBootLoader);
        const std::vector<std::uint8_t> bytes{1, 2, 3};
        // Regions 1 to 4 each get 1, 2, 3 at 0x1000 times the region number, for example region 3
        // at 0x3000.
        for (std::uint8_t region = 1; region <= 4; ++region)
            keyboard.writeFlash(region, 0x1000u * region, bytes);
        // Erasing the id pair makes erased bytes part of what must come back.
        keyboard.eraseFlash(REGION_DATAFLASH, ID_PAIR_ADDR, 4);
        platform::VirtualHidBus bus(folder / "bus1");
        // The apply command goes over the bus, so the saved state includes its effect.
        Link(bus, vendorSocket(keyboard)).exchange(commandPacket(HIDCMD_APPLY));
        // Two of a kind get a folder each.
        simulator.addUnpluggedDevice(Product::Harvex).setFirmwareVersion(0x000001);
        // A second device of the same product; saving gives it a folder with "-2" appended, as
        // checked below.
        simulator.addUnpluggedDevice(Product::Harvex).setFirmwareVersion(0x000002);
        simulator.saveState(state);
        // The snapshot is taken after saving, in the simulator's device order, which the loading
        // simulator repeats.
        for (std::size_t i = 0; i < simulator.deviceCount(); ++i)
            saved.push_back(simulator.device(i).state());
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "state/1c6c_e002/region3.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "state/1c6c_c804-2/device.txt"));

    // The same products are added in the same order, plugged in or not, and each must get back its
    // saved state.
    Simulator simulator(folder / "bus2");
    simulator.addDevice(Product::Zephyk);
    simulator.addDevice(Product::Harvex);
    simulator.addUnpluggedDevice(Product::Harvex);
    simulator.loadState(state);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameState(simulator.device(i).state(), saved[i]);
    }
}

// A device saved in its boot loader, loaded into one added in its application, must come back in
// the boot loader: only the boot loader socket exists and no application socket file is on the new
// bus.
TEST_F(DevsimState, ADeviceSavedInItsBootLoaderComesBackInIt) {
    {
        Simulator simulator(folder / "bus1");
        simulator.addDevice(Product::Marrowin, Mode::NanoBootLoader);
        simulator.saveState(state);
    }
    Simulator simulator(folder / "bus2");
    Device& device = simulator.addDevice(Product::Marrowin);
    simulator.loadState(state);
    EXPECT_EQ(device.mode(), Mode::NanoBootLoader);
    EXPECT_EQ(device.socketNames(), std::vector<std::string>{"060b_e000_00_ff00_0000.sock"});
    EXPECT_FALSE(std::filesystem::exists(folder / "bus2/1c6c_e000_01_ff00_0000.sock"));
}

TEST_F(DevsimState, ABrokenFileChangesNothingAndIsNamed) {
    struct Case {
        std::string file;
        std::string append;
        std::string mentions;
    };
    // Each case appends to a file the save just wrote; the error must name that file or the key at
    // fault, and a product id that is not this device's is refused.
    const Case cases[] = {
        {"region3.bin", std::string("\x01\x02\x03", 3), "region3.bin"},
        {"device.txt", "battery=300\n", "device.txt:"},
        {"device.txt", "colour=red\n", "colour"},
        {"device.txt", "product=c002\n", "another device"},
        {"device.txt", "leds=1,2\n", "leds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.append);
        TempFolder scratch;
        Simulator simulator(scratch / "bus");
        Device& device = simulator.addDevice(Product::NumPad);
        device.setFirmwareVersion(0x020000);
        simulator.saveState(scratch / "state");
        std::ofstream(scratch / ("state/1c6c_c001/" + c.file), std::ios::app | std::ios::binary) << c.append;

        // The version changes after saving, so finding 0x030000 after the failed load shows
        // nothing from the files was applied.
        device.setFirmwareVersion(0x030000);
        try {
            simulator.loadState(scratch / "state");
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& problem) {
            EXPECT_THAT(problem.what(), HasSubstr(c.mentions));
        }
        EXPECT_EQ(device.firmwareVersion(), 0x030000u);
    }
    Simulator simulator(folder / "bus");
    // A state folder that does not exist is refused as well.
    EXPECT_THROW(simulator.loadState(folder / "missing"), std::runtime_error);
}

TEST_F(DevsimState, AHandWrittenDescriptionOnlyChangesWhatItNames) {
    std::filesystem::create_directories(folder / "state/1c6c_c802");
    // A description with a comment line and only two keys, in the folder the Jostrel added below
    // loads from.
    std::ofstream(folder / "state/1c6c_c802/device.txt")
        << "# prepared by a test\nversion=0x010209\nregister_07=3\n";
    Simulator simulator(folder / "bus");
    Device& mouse = simulator.addDevice(Product::Jostrel);
    const auto fresh = mouse.state();
    simulator.loadState(state);
    EXPECT_EQ(mouse.firmwareVersion(), 0x010209u);
    EXPECT_EQ(mouse.registerValue(MOUSEREG_DPI_STAGE), 3u);
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 0u); // the registers are the file's
    EXPECT_EQ(mouse.state().flash, fresh.flash);          // id records of a fresh device
}

// A test reads what the program wrote from the block files, and a saved device comes back
// with every block.
TEST_F(DevsimState, EveryProductsBlocksAreFilesOfTheirOwnAndComeBack) {
    // For every product, each named block gets its own pattern, is saved, compared with its block
    // file and loaded into a fresh device.
    for (const Product product : allProducts()) {
        SCOPED_TRACE(std::string(productName(product)));
        TempFolder scratch;
        const auto blocks = namedBlocks(product);
        char name[16];
        // The folder name is the vendor and product ids as four lowercase hex digits each; with
        // the underscore and terminator that fits in 16 chars.
        std::snprintf(name, sizeof name, "%04x_%04x", applicationIds(product).vendorId,
                      applicationIds(product).productId);
        const auto folderOf = scratch.path() / "state" / name;
        DeviceState saved;
        {
            Simulator simulator(scratch / "bus1");
            Device& device = simulator.addDevice(product);
            // seed grows per block, so two blocks swapped between files would not compare equal.
            std::uint8_t seed = 1;
            for (const auto& block : blocks)
                device.writeFlash(block.region, block.address, pattern(block.length, seed++));
            simulator.saveState(scratch / "state");
            for (const auto& block : blocks) {
                SCOPED_TRACE(std::string(block.fileName));
                EXPECT_EQ(readBytes(folderOf / block.fileName),
                          device.readFlash(block.region, block.address, block.length));
            }
            saved = device.state();
        }
        Simulator simulator(scratch / "bus2");
        Device& device = simulator.addDevice(product);
        simulator.loadState(scratch / "state");
        // Flash must come back whole from the saved files.
        EXPECT_EQ(device.state().flash, saved.flash);
    }
}

TEST_F(DevsimState, ABlockFileIsLoadedOnlyWhereItsRegionHasNoFile) {
    const auto keymap = pattern(FULL_REPROGRAM_BLOCK_SIZE, 7);
    // Only keymap.bin exists, with no region file beside it.
    writeBytes(folder.path() / "state/1c6c_e002/keymap.bin", keymap);
    Simulator simulator(folder / "bus");
    Device& keyboard = simulator.addDevice(Product::Zephyk);
    // The fresh data flash up to 0x20000, read before the load, to check that the id block is left
    // alone.
    const auto fresh = keyboard.readFlash(REGION_DATAFLASH, 0, 0x20000);
    simulator.loadState(state);
    EXPECT_EQ(keyboard.readFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, FULL_REPROGRAM_BLOCK_SIZE), keymap);
    // The block file fills only the key map; the id block keeps the fresh device's bytes.
    EXPECT_EQ(keyboard.readFlash(REGION_DATAFLASH, ID_BLOCK_ADDR, ID_BLOCK_SIZE),
              Bytes(fresh.begin() + ID_BLOCK_ADDR, fresh.begin() + ID_BLOCK_ADDR + ID_BLOCK_SIZE));

    // Once saved, the region file holds the key map; a block file beside it changes nothing.
    simulator.saveState(state);
    // Saving wrote the region file, which holds the seed-7 key map, so this seed-9 block file must
    // be ignored.
    writeBytes(folder.path() / "state/1c6c_e002/keymap.bin", pattern(FULL_REPROGRAM_BLOCK_SIZE, 9));
    // Erasing first shows that the key map really comes back from the region file on load.
    keyboard.eraseFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, FULL_REPROGRAM_BLOCK_SIZE);
    simulator.loadState(state);
    EXPECT_EQ(keyboard.readFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, FULL_REPROGRAM_BLOCK_SIZE), keymap);
}

TEST_F(DevsimState, ABlockFileOfAnotherLengthIsRefused) {
    // One byte short of a NumPad layer; the load must refuse it by name and leave layer 2 erased.
    writeBytes(folder.path() / "state/1c6c_c001/layer2.bin", Bytes(KEYPAD_REPROGRAM_BLOCK_SIZE - 1, 0));
    Simulator simulator(folder / "bus");
    Device& numPad = simulator.addDevice(Product::NumPad);
    try {
        simulator.loadState(state);
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& problem) {
        EXPECT_THAT(problem.what(), HasSubstr("layer2.bin"));
    }
    EXPECT_THAT(numPad.readFlash(REGION_DATAFLASH, NUMPAD_LAYER2_ADDR, KEYPAD_REPROGRAM_BLOCK_SIZE),
                ::testing::Each(0xFF));
}

} // namespace
} // namespace devsim::testing
