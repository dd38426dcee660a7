/*
 * Drives CDeviceUpdate's exchanges with simulated HID devices and checks both the answers and the
 * raw packets sent. The fixture adds devices to a simulated bus and injects reply faults. It also
 * switches the process-wide clock scale, so only silences are waited out quickly. commandsSent
 * rebuilds every packet that reached a device from the simulator's transcript. Application-mode
 * exchanges need SetTarget first. The boot loader calls in these tests run without it, and a
 * missing target or device fails before anything is sent.
 */
#include "device/device_update.h"
#include "device/firmware_loader.h"
#include "platform/clock.h"
#include "support/scripted_prompts.h"
#include "support/simulated_bus.h"

#include <cerrno>
#include <numeric>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr DeviceId kZephyk = makeDeviceId(HID_VID, PID_ZEPHYK);

class CommandLayer : public ::testing::Test {
protected:
    // setFaults may leave the clock at 0.05, and the scale is shared by the whole process, so
    // every test resets it to keep later tests on real time.
    void TearDown() override { platform::Clock::setScaleForTesting(1.0); }

    devsim::Device& add(devsim::Product product, devsim::Mode mode = devsim::Mode::Application) {
        return bus.simulator().addDevice(product, mode);
    }
    // An answer is waited for as long as the program waits for one, whatever the load; only
    // a silence, which the program waits out whole, runs on the fast test clock.
    static void setFaults(devsim::Device& device, void (*configure)(devsim::Faults&)) {
        devsim::Faults faults;
        configure(faults);
        device.setFaults(faults);
        platform::Clock::setScaleForTesting(faults.noReply ? 0.05 : 1.0);
    }
    // Unlike the transfer bench, this keeps every report sent to a device whatever its size. It
    // drops each report's first byte and copies the next 64 into a packet.
    std::vector<HID_CMD_PACKET> commandsSent() {
        std::vector<HID_CMD_PACKET> packets;
        for (const auto& entry : bus.simulator().transcript()) {
            if (!entry.toDevice)
                continue;
            HID_CMD_PACKET packet{};
            std::copy(entry.report.begin() + 1, entry.report.begin() + 65, packet.begin());
            packets.push_back(packet);
        }
        return packets;
    }

    testsupport::ScopedScriptedPrompts prompts;
    testsupport::SimulatedBus bus;
    CDeviceUpdate update;
};

TEST_F(CommandLayer, GetVersionCopiesMajorMinorPatch) {
    // Version 0x010203 arrives as the bytes 1, 2 and 3. versionFromBytes and formatVersion then
    // render that as "1.23".
    add(devsim::Product::Zephyk).setFirmwareVersion(0x010203);
    update.SetTarget(kZephyk);
    BYTE version[3] = {};
    ASSERT_TRUE(update.GetVersion(commandPacket(HIDCMD_GET_VERSION), version));
    EXPECT_THAT(version, ElementsAre(1, 2, 3));
    EXPECT_EQ(formatVersion(versionFromBytes(version[0], version[1], version[2])), "1.23");
}

TEST_F(CommandLayer, KeyMapBlockReadTakesSeventyFivePieces) {
    devsim::Device& device = add(devsim::Product::Zephyk);
    std::vector<BYTE> stored(FULL_REPROGRAM_BLOCK_SIZE);
    // Counting up from 7 in BYTE wraps past 255, so every piece carries distinct,
    // position-dependent data.
    std::iota(stored.begin(), stored.end(), BYTE{7});
    device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, stored);
    update.SetTarget(kZephyk);

    std::vector<BYTE> block(FULL_REPROGRAM_BLOCK_SIZE);
    // flashPieces splits the block. Each piece's read goes to its own address, and the reply lands
    // in the matching slice of the buffer.
    for (const FlashPiece& piece : flashPieces(FULL_REPROGRAM_BLOCK_SIZE))
        ASSERT_TRUE(
            update.ReadData(readPacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR + piece.offset, piece.length),
                            std::span(block).subspan(piece.offset, piece.length)));
    EXPECT_EQ(block, stored);

    const auto sent = commandsSent();
    ASSERT_EQ(sent.size(), 75u);
    // Bytes 4 to 7 hold the address read little-endian. The last piece starts at 0xD030, which is
    // 0x1030 = 4144 = 74 × 56 past 0xC000, and it carries 49 bytes, so the block is 4193 bytes
    // long.
    EXPECT_THAT(std::span(sent.front()).first(8), ElementsAre(0xF3, 56, 3, 0, 0x00, 0xC0, 0, 0));
    EXPECT_THAT(std::span(sent.back()).first(8), ElementsAre(0xF3, 49, 3, 0, 0x30, 0xD0, 0, 0));
}

TEST_F(CommandLayer, ReadsFailAndLeaveTheBufferAloneOnABadReply) {
    struct Case {
        const char* name;
        void (*configure)(devsim::Faults&);
    };
    const Case cases[] = {
        {"wrong echo", [](devsim::Faults& f) { f.wrongEcho = true; }},
        {"reply shorter than its data", [](devsim::Faults& f) { f.truncatedReplySize = 3; }},
        {"no reply", [](devsim::Faults& f) { f.noReply = true; }},
    };
    devsim::Device& device = add(devsim::Product::Zephyk);
    update.SetTarget(kZephyk);
    // Every case runs against the same device. A failed read or version query must leave its
    // output exactly as the caller filled it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a default-constructed Faults, so only its own fault applies.
        setFaults(device, c.configure);
        std::vector<BYTE> out(56, 0x5A);
        EXPECT_FALSE(update.ReadData(readPacket(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, 56), out));
        EXPECT_EQ(out, std::vector<BYTE>(56, 0x5A));
        BYTE version[3] = {9, 9, 9};
        EXPECT_FALSE(update.GetVersion(commandPacket(HIDCMD_GET_VERSION), version));
        EXPECT_THAT(version, ElementsAre(9, 9, 9));
    }
}

TEST_F(CommandLayer, QueryAndRegisterReadsTakeTheirBytes) {
    devsim::Device& numPad = add(devsim::Product::NumPad);
    numPad.setLayer(1);
    update.SetTarget(makeDeviceId(HID_VID, PID_NUMPAD));
    BYTE layer[1] = {0};
    ASSERT_TRUE(update.Query(commandPacket(HIDCMD_GET_LAYER, 1), layer));
    EXPECT_EQ(layer[0], 1);

    devsim::Device& mouse = add(devsim::Product::Harvex3389);
    // The register value comes back low byte first: 0x04030201 reads as 1, 2, 3, 4.
    mouse.setRegister(MOUSEREG_DPI_STAGE, 0x04030201);
    update.SetTarget(makeDeviceId(HID_VID, PID_HARVEX3389));
    BYTE value[4] = {};
    ASSERT_TRUE(update.ReadRegister(getRegisterPacket(MOUSEREG_DPI_STAGE), value));
    EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));

    ASSERT_TRUE(update.SendCommand(setRegisterPacket(MOUSEREG_PROFILE, 2)));
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 2u);
}

TEST_F(CommandLayer, PlainCommandsSucceedOnAnyReply) {
    devsim::Device& device = add(devsim::Product::Zephyk);
    update.SetTarget(kZephyk);
    // A plain command does not compare the echo, so any reply counts as success, even to an
    // unknown code. Only silence fails it.
    setFaults(device, [](devsim::Faults& f) { f.wrongEcho = true; });
    EXPECT_TRUE(update.SendCommand(commandPacket(0x7E))) << "an unknown command still gets a reply";
    EXPECT_TRUE(update.SendCommand(commandPacket(HIDCMD_APPLY)));
    setFaults(device, [](devsim::Faults& f) { f.noReply = true; });
    EXPECT_FALSE(update.SendCommand(commandPacket(HIDCMD_APPLY)));
}

TEST_F(CommandLayer, DeviceInfoIsTheWholeReplyWithoutAnEchoCheck) {
    devsim::Device& device = add(devsim::Product::Zephyk);
    std::array<std::uint8_t, devsim::kInfoBlockSize> stored{};
    stored[0] = 105; // the layout code, where other replies echo the command
    stored[63] = 0x5A;
    device.setInfoBlock(stored);
    update.SetTarget(kZephyk);
    std::array<BYTE, DEVICE_INFO_SIZE> info{};
    // The result's value counts the payload bytes received. The echo check is skipped because byte
    // 0 of this reply carries the layout code.
    const DeviceInfoRead whole = update.ReadDeviceInfo(info);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole.value(), DEVICE_INFO_SIZE); // every payload byte came
    EXPECT_TRUE(std::equal(info.begin(), info.end(), stored.begin()));
    EXPECT_THAT(std::span(commandsSent().back()).first(2), ElementsAre(HIDCMD_READ_INFO, 0));

    setFaults(device, [](devsim::Faults& f) { f.noReply = true; });
    std::array<BYTE, DEVICE_INFO_SIZE> untouched{};
    untouched.fill(0x11);
    // On silence, the failure detail carries NoReply and ETIMEDOUT, and the caller's buffer is
    // left as it was.
    const DeviceInfoRead silent = update.ReadDeviceInfo(untouched);
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.detail()->status, DeviceInfoStatus::NoReply);
    EXPECT_EQ(silent.detail()->errorCode, ETIMEDOUT);
    EXPECT_EQ(untouched[0], 0x11);

    // No simulated device has this id, so the read reports NotFound instead of waiting for a
    // reply.
    update.SetTarget(makeDeviceId(HID_VID, PID_MARROWIN));
    EXPECT_EQ(deviceInfoStatus(update.ReadDeviceInfo(untouched)), DeviceInfoStatus::NotFound);
}

TEST_F(CommandLayer, NoTargetOrAbsentDeviceFailsAtOnce) {
    // This object never had a target. Each call must return at once, well under a second, with
    // nothing sent at all.
    CDeviceUpdate unset;
    const auto start = std::chrono::steady_clock::now();
    BYTE version[3] = {};
    EXPECT_FALSE(unset.GetVersion(commandPacket(HIDCMD_GET_VERSION), version));
    EXPECT_FALSE(unset.SendCommand(commandPacket(HIDCMD_APPLY)));
    EXPECT_EQ(*unset.BootWrite(erasePacket(REGION_APROM, APROM_ERASE_LENGTH, 0)).detail(),
              BootWriteFault::NotSent);
    EXPECT_TRUE(bus.simulator().transcript().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(CommandLayer, BootLoaderReadsTheIdBlock) {
    // No target is set: the boot loader read is sent to the boot loader device just added, and it
    // returns the first 56 bytes of the identity block.
    add(devsim::Product::Split, devsim::Mode::BootLoader);
    std::vector<BYTE> head(56);
    ASSERT_TRUE(update.BootRead(readPacket(REGION_DATAFLASH, ID_BLOCK_ADDR, 56), head));
    EXPECT_THAT(std::span(head).first(4), ElementsAre(0x02, 0xA0, 0x6C, 0x1C));

    add(devsim::Product::Zephyk, devsim::Mode::NanoBootLoader);
    std::vector<BYTE> tail(8);
    // Eight bytes from offset 504 end at the 512-byte block's end, so their last four are the
    // owner copy at 508.
    ASSERT_TRUE(update.NanoBootRead(readPacket(REGION_DATAFLASH, NANO_ID_BLOCK_ADDR + 504, 8), tail));
    EXPECT_THAT(std::span(tail).subspan(4), ElementsAre(0x02, 0xE0, 0x6C, 0x1C));
}

TEST_F(CommandLayer, BootLoaderWritesReportStatusAndEcho) {
    devsim::Device& device = add(devsim::Product::Harvex, devsim::Mode::BootLoader);
    // An erase reports a nonzero status value, and an accepted write reports 1.
    const BootWriteResult erased = update.BootWrite(erasePacket(REGION_APROM, APROM_ERASE_LENGTH, 0));
    ASSERT_TRUE(erased);
    EXPECT_NE(erased.value(), 0);

    const BYTE data[] = {1, 2, 3, 4};
    EXPECT_EQ(update.BootWrite(writePacket(REGION_APROM, 0, data)).value(), 1);
    EXPECT_THAT(device.readFlash(REGION_APROM, 0, 4), ElementsAreArray(data));

    // The device refuses the first write piece. The result carries NotConfirmed, and its message
    // is the one the caller shows.
    setFaults(device, [](devsim::Faults& f) { f.refuseWritePiece = 1; });
    const BootWriteResult refused = update.BootWrite(writePacket(REGION_APROM, 4, data));
    EXPECT_EQ(refused.message(), QStringLiteral("Write Verifyed Failed!"));
    EXPECT_EQ(*refused.detail(), BootWriteFault::NotConfirmed);

    setFaults(device, [](devsim::Faults& f) { f.wrongEcho = true; });
    EXPECT_EQ(update.BootWrite(writePacket(REGION_APROM, 8, data)).value(), 1)
        << "byte 0 of a boot loader's write reply is not compared";

    // Silence gives NoReply and a message holding ETIMEDOUT. The scripted prompts confirm that
    // BootWrite itself displays nothing.
    setFaults(device, [](devsim::Faults& f) { f.noReply = true; });
    const BootWriteResult silent = update.BootWrite(writePacket(REGION_APROM, 12, data));
    EXPECT_EQ(silent.message(), QStringLiteral("ERROR: Read fail(%1)!").arg(ETIMEDOUT));
    EXPECT_EQ(*silent.detail(), BootWriteFault::NoReply);
    // The device layer tells the caller; it shows nothing itself.
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(CommandLayer, BootWriteThatCannotBeSentFailsWithoutAMessage) {
    devsim::Device& device = add(devsim::Product::Harvex, devsim::Mode::BootLoader);
    // The exchange never starts, so both a write and an erase fail as NotSent with an empty
    // message for the caller to fill.
    setFaults(device, [](devsim::Faults& f) { f.refuseVendorConnections = true; });
    const BYTE data[] = {1, 2, 3, 4};
    for (const BootWriteResult& sent : {update.BootWrite(writePacket(REGION_APROM, 0, data)),
                                        update.BootWrite(erasePacket(REGION_APROM, APROM_ERASE_LENGTH, 0))}) {
        EXPECT_EQ(*sent.detail(), BootWriteFault::NotSent);
        EXPECT_TRUE(sent.message().isEmpty());
    }
}

// An erase without an answer, after its resends, may not have happened: the image is not
// written over what the flash may still hold, and the user is told.
TEST_F(CommandLayer, ApplicationImageIsNotWrittenAfterAnUnansweredErase) {
    devsim::Device& device = add(devsim::Product::Zephyk, devsim::Mode::NanoBootLoader);
    setFaults(device, [](devsim::Faults& f) {
        f.noReply = true;
        f.noReplyCode = HIDCMD_ERASE;
    });
    std::vector<BYTE> image(100);
    std::iota(image.begin(), image.end(), BYTE{1});
    const std::vector<std::uint8_t> before = device.readFlash(REGION_APROM, 0, 100);
    // The image goes in through the shared firmwareLoader, and it is unloaded right after so that
    // no later test sees it.
    firmwareLoader().APROMData = image;
    const ImageWriteResult written = update.FlashApromNano();
    firmwareLoader().Unload();
    const QStringList told = imageWriteTexts(written);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], QStringLiteral("ERROR: Read fail(%1)!").arg(ETIMEDOUT));
    EXPECT_TRUE(told[1].contains(QStringLiteral("did not answer the erase"))) << told[1].toStdString();
    EXPECT_EQ(device.readFlash(REGION_APROM, 0, 100), before);

    const auto sent = commandsSent();
    constexpr auto kErases = static_cast<std::size_t>(FLASH_PIECE_ATTEMPTS_MAX);
    // Only erases were sent, one per allowed attempt, with no write piece afterwards.
    ASSERT_EQ(sent.size(), kErases);
    for (std::size_t i = 0; i < kErases; ++i)
        EXPECT_THAT(std::span(sent[i]).first(12), ElementsAre(0xF1, 2, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0));
}

TEST_F(CommandLayer, ResetMovesTheDeviceToItsBootLoaderAndBack) {
    devsim::Device& device = add(devsim::Product::Harvex);
    update.SetTarget(makeDeviceId(HID_VID, PID_HARVEX));
    EXPECT_TRUE(update.SendCommand(resetPacket()));
    // The device re-enumerates under the boot loader's ids in the background. The loop polls for
    // up to 200 × 5 ms, one second in all.
    for (int i = 0; i < 200 && !FindHidDevice(makeDeviceId(BOOT_VID, BOOT_PID)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(device.mode(), devsim::Mode::BootLoader);
    EXPECT_FALSE(FindHidDevice(makeDeviceId(HID_VID, PID_HARVEX)));

    (void)update.BootWrite(resetPacket());
    for (int i = 0; i < 200 && !FindHidDevice(makeDeviceId(HID_VID, PID_HARVEX)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(device.mode(), devsim::Mode::Application);
}

TEST_F(CommandLayer, DisconnectedDeviceFailsEveryLaterExchange) {
    devsim::Device& device = add(devsim::Product::Zephyk);
    // The device disconnects after two reports. The third exchange fails, and the device is then
    // gone from enumeration.
    setFaults(device, [](devsim::Faults& f) { f.disconnectAfterReports = 2; });
    update.SetTarget(kZephyk);
    EXPECT_TRUE(update.SendCommand(commandPacket(HIDCMD_APPLY)));
    EXPECT_TRUE(update.SendCommand(commandPacket(HIDCMD_APPLY)));
    EXPECT_FALSE(update.SendCommand(commandPacket(HIDCMD_APPLY)));
    EXPECT_FALSE(FindHidDevice(kZephyk));
}

} // namespace
