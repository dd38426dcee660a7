/*
 * Drives the program's own update command layer against the simulated HID bus. For its lifetime,
 * the fixture installs a virtual HID backend over the simulator's folder, so CDeviceUpdate reaches
 * only simulated devices. The test reads a version and a data-flash range from a keyboard in
 * normal mode. It writes application flash on a mouse in boot-loader mode. It then makes the
 * keyboard refuse vendor connections and checks that neither device logged a protocol error.
 */
#include "device/device_update.h"
#include "devsim_test_support.h"
#include "support/scripted_prompts.h"

#include <gmock/gmock.h>

namespace devsim::testing {
namespace {

using ::testing::ElementsAre;

// The program's own transport and command layer against the simulator.
class DevsimTransport : public DevsimTest {
protected:
    DevsimTransport() {
        platform::setHidBackendForTesting(std::make_shared<platform::VirtualHidBus>(bus.folder()));
    }
    // Clearing the backend here keeps later tests from reaching this fixture's bus once the
    // fixture is destroyed.
    ~DevsimTransport() override { platform::setHidBackendForTesting(nullptr); }

    testsupport::ScopedScriptedPrompts prompts;
};

TEST_F(DevsimTransport, CommandLayerReadsWritesAndSeesARefusedCollection) {
    Device& keyboard = simulator.addDevice(Product::Zephyk);
    keyboard.setFirmwareVersion(0x010203);
    Device& mouse = simulator.addDevice(Product::Harvex, Mode::BootLoader);

    CDeviceUpdate update;
    update.SetTarget(makeDeviceId(HID_VID, PID_ZEPHYK));
    std::array<BYTE, 3> version{};
    ASSERT_TRUE(update.GetVersion(commandPacket(HIDCMD_GET_VERSION), version));
    EXPECT_THAT(version, ElementsAre(1, 2, 3));

    std::array<BYTE, 4> pair{};
    ASSERT_TRUE(update.BootRead(readPacket(REGION_DATAFLASH, ID_PAIR_ADDR, 4), pair));
    EXPECT_THAT(pair, ElementsAre(0x04, 0xC8, 0x6C, 0x1C));
    const std::vector<BYTE> piece(56, 0x77);
    // The 56 bytes written at offset 0x38 are checked by reading the same range straight from the
    // mouse's simulated flash.
    EXPECT_EQ(update.BootWrite(writePacket(REGION_APROM, 0x38, piece)).value(), 1);
    EXPECT_EQ(mouse.readFlash(REGION_APROM, 0x38, 56), piece);

    Faults faults;
    faults.refuseVendorConnections = true;
    keyboard.setFaults(faults);
    // Finding a device and opening it are separate steps: a refused connection makes the command
    // fail, but the lookup still succeeds.
    EXPECT_TRUE(FindHidDevice(makeDeviceId(HID_VID, PID_ZEPHYK))); // present, though it cannot be opened
    EXPECT_FALSE(update.GetVersion(commandPacket(HIDCMD_GET_VERSION), version));
    EXPECT_TRUE(keyboard.protocolErrors().empty());
    EXPECT_TRUE(mouse.protocolErrors().empty());
}

} // namespace
} // namespace devsim::testing
